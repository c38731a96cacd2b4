// What the posting run asks of the record of earlier posts and tells it:
// whether a row was already posted to this blog, and each answer the blog
// gave. The history store implements it; a run without one (none given, or
// one that could not be opened) posts every row, as without the history.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::publish {

// One Results row as the blog gets it.
struct PostedRow {
  text::Text site;        // the blog site address of the post
  text::Text title;       // the "标题" cell
  text::Text content;     // the "内容" cell; finds the source address of a row without one
  text::Text source_url;  // the record's source address; empty when the row has none
};

class PostingHistory {
 public:
  virtual ~PostingHistory() = default;
  // True when `row` was posted to its site before and the blog answered 302:
  // the same source address, or for a row without one, the same title.
  virtual bool PostedBefore(const PostedRow& row) = 0;
  // Records one post and the blog's answer (its status code, 0 for none).
  virtual void RecordPost(const PostedRow& row, const text::Text& category,
                          const text::Text& postdate, int status_code) = 0;
  // The run left these rows unsent for the next one (每次最多发布, a stop
  // during 发布间隔): their articles no longer count as fetched, so a next
  // run that fetches only new articles fetches them again and posts them.
  virtual void LeaveForLater(const std::vector<PostedRow>& /*rows*/) {}
};

// Opens the record of task `task` (the rules' task key, empty for the first
// task) for one posting run, or gives nullptr when it cannot be opened, after
// saying so once in `window`'s log.
using OpenPostingHistory =
    std::function<std::unique_ptr<PostingHistory>(ui::Window& window, const text::Text& task)>;

}  // namespace ferrowick::publish
