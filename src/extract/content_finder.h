// Which elements of a measured page hold its article: each block of own text
// scores as a paragraph (one point, one more for each comma or Chinese
// sentence mark, up to three for its length, less for its link text) and
// hands its score to the elements around it, fading with the distance; an
// element's score then counts its class and id words and falls with the
// share of link text it holds. The best element, moved up to a parent that
// several good candidates share, is the article; siblings that continue it
// (scoring close to it, sharing its class, or prose paragraphs) join it.
#pragma once

#include <vector>

#include "extract/page_stats.h"

namespace ferrowick::extract {

struct ContentChoice {
  int top = -1;            // the article's element; -1 when the page has none
  std::vector<int> parts;  // the top and the siblings joined to it, in page order
};

// Scores `stats` (filling each candidate's score) and chooses.
ContentChoice FindContent(PageStats& stats);

}  // namespace ferrowick::extract
