// What the scrape asks of the history of earlier runs and tells it: which
// links were already fetched with a body, and each article this run fetched.
// The history store implements it; a scrape without one (none given, or one
// that could not be opened) fetches every link, as without the history.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::scrape {

// One article download of this run, as the task filled its Results row.
struct FetchRecord {
  text::Text row_id{};  // the row's ID cell
  text::Text url{};
  text::Text outcome{};     // "200 OK", "404 Not Found", or the numbered failure text
  bool has_body = false;  // a 2xx answer with a non-empty page
  text::Text title{};
  text::Text content{};
};

class ArticleHistory {
 public:
  virtual ~ArticleHistory() = default;
  // For each of `urls`, whether it was fetched with a body in an earlier run.
  virtual std::vector<bool> FetchedBefore(const std::vector<text::Text>& urls) = 0;
  // Records one download and its Results row, in the order of the rows; may
  // finish the work after it returns, but before the object is destroyed.
  virtual void RecordFetch(FetchRecord record) = 0;
};

// Opens the history of task `task` (the rules' task key, empty for the first
// task) for one scrape run, or gives nullptr when it cannot be opened, after
// saying so once in `window`'s log.
using OpenArticleHistory =
    std::function<std::unique_ptr<ArticleHistory>(ui::Window& window, const text::Text& task)>;

}  // namespace ferrowick::scrape
