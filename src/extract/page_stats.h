// One walk over a parsed page that measures every element the reader sees:
// the text it holds, how much of that is link text, the sentence marks, its
// own text (what it holds outside its block children), and how many
// paragraphs, images, list items and form controls it holds. Elements the
// reader never sees (scripts, styles, frames, form controls, hidden ones) are
// left out, and so is everything inside them.
#pragma once

#include <libxml/tree.h>

#include <vector>

#include "extract/text_measure.h"

namespace ferrowick::extract {

struct NodeInfo {
  xmlNode* node = nullptr;
  int parent = -1;     // index of the parent element; -1 for the root
  int end = 0;         // one past the index of the last element inside it
  TextMeasure all;     // every text inside
  int link = 0;        // characters of that inside links
  TextMeasure own;     // the text outside its block children (in its line)
  int own_link = 0;    // characters of that inside links
  int paragraphs = 0;  // p elements inside
  int images = 0;
  int items = 0;                   // li elements inside
  int controls = 0;                // form controls inside
  int embeds = 0;                  // frames, objects, videos inside
  int weight = 0;                  // NameWeight
  bool named_boilerplate = false;  // its class or id names boilerplate (NamedBoilerplate)
  bool aside = false;              // it or an element around it is named as boilerplate
  double score = 0;                // the content score, once a candidate
  bool candidate = false;

  double LinkDensity() const { return all.chars > 0 ? double(link) / all.chars : 0.0; }
};

class PageStats {
 public:
  // Measures the elements under `root` (the page's root element) and under
  // the root elements after it, indexed in document order. Marks each element of the page with its
  // index (libxml2's _private field), so the page must not be measured by two at once.
  explicit PageStats(xmlNode* root);

  // The index of `element`, -1 when it is left out (unread, hidden, or not an
  // element under the root).
  int IndexOf(const xmlNode* element) const;
  bool Inside(int index, int ancestor) const {
    return index >= ancestor && index < nodes[ancestor].end;
  }

  std::vector<NodeInfo> nodes;

 private:
  int Visit(xmlNode* element, int parent);
};

}  // namespace ferrowick::extract
