// One article of a scrape as the core keeps it: its Results row and what the
// scrape and the posting learnt of it. The Results table shows four of its
// fields (ID, 标题, 内容, 状态); the source address is what the history knows
// the article's posts by.
#pragma once

#include "text/text.h"

namespace ferrowick::ui {

struct Article {
  text::Text row{};          // the ID cell: the number of its link in the Link table
  text::Text source_url{};   // the link it was fetched from; empty when unknown
  int http_status = 0;       // the answer's status code; 0 when none came
  text::Text outcome{};      // "200 OK", "404 Not Found", or the numbered failure text
  text::Text title{};        // the 标题 cell
  text::Text content{};      // the 内容 cell
  text::Text post_status{};  // the 状态 cell: the posting's outcome, empty until then
};

// The status code at the start of an outcome text ("404 Not Found" → 404);
// 0 when the text does not start with a three-digit code of an HTTP answer.
int HttpStatusOf(const text::Text& outcome);

}  // namespace ferrowick::ui
