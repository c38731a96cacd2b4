#include "history/post_record.h"

#include <utility>

#include "history/content_hash.h"
#include "text/codecs.h"

namespace ferrowick::history {

// "host/blog//" becomes "host/blog"; a site of slashes alone becomes empty.
std::string SiteKey(std::string_view site) {
  while (!site.empty() && site.back() == '/') site.remove_suffix(1);
  return std::string(site);
}

PostRecord::PostRecord(std::unique_ptr<HistoryStore> store, ui::Window& window)
    : store_(std::move(store)), window_(window) {}

std::optional<std::string> PostRecord::SourceUrl(const publish::PostedRow& row) {
  if (!row.source_url.empty()) return row.source_url;
  // A row without an address: the article the scrape recorded with its text.
  return store_->SourceUrlOf(ArticleHash(row.title, row.content));
}

bool PostRecord::PostedBefore(const publish::PostedRow& row) {
  try {
    return store_->PostedBefore(SiteKey(row.site), SourceUrl(row), TitleHash(row.title));
  } catch (const std::exception& error) {
    ReportOnce(ui::HistoryProblem::kReadFailed, error.what());
    return false;
  }
}

void PostRecord::RecordPost(const publish::PostedRow& row, const text::Text& category,
                            const text::Text& postdate, int status_code) {
  if (write_failed_) return;
  try {
    store_->RecordPost({.site = SiteKey(row.site),
                        .source_url = SourceUrl(row),
                        .title_hash = TitleHash(row.title),
                        .title = row.title,
                        .category = category,
                        .postdate = postdate,
                        .status = status_code,
                        .posted_at = NowSeconds()});
  } catch (const std::exception& error) {
    write_failed_ = true;
    ReportOnce(ui::HistoryProblem::kWriteFailed, error.what());
  }
}

void PostRecord::LeaveForLater(const std::vector<publish::PostedRow>& rows) {
  if (write_failed_) return;
  std::vector<std::string> urls;
  for (const publish::PostedRow& row : rows) {
    if (std::optional<std::string> url = SourceUrl(row)) urls.push_back(std::move(*url));
  }
  try {
    store_->ForgetFetches(urls);
  } catch (const std::exception& error) {
    write_failed_ = true;
    ReportOnce(ui::HistoryProblem::kWriteFailed, error.what());
  }
}

void PostRecord::ReportOnce(ui::HistoryProblem problem, const std::string& reason) {
  if (reported_) return;
  reported_ = true;
  window_.Events().HistoryFailed(problem, text::Utf8ToText(reason));
}

}  // namespace ferrowick::history
