// The posting run's side of the history store: whether a row was posted to
// its blog before, and the blog's answer to each post. A row's source
// address is its record's. A row without one (its cells set one by one) is
// found through its article: the hash of its title and content names the
// article the scrape recorded with that address (the newest when two held
// the same text); a row the history never saw is known by its title alone.
// A failed read counts as not posted, a failed write is logged once, and the
// posting goes on regardless.
#pragma once

#include <memory>
#include <string>

#include "history/history_store.h"
#include "publish/posting_history.h"

namespace ferrowick::history {

// The blog site address as the history compares it: without trailing "/".
std::string SiteKey(std::string_view site);

class PostRecord : public publish::PostingHistory {
 public:
  PostRecord(std::unique_ptr<HistoryStore> store, ui::Window& window);

  bool PostedBefore(const publish::PostedRow& row) override;
  void RecordPost(const publish::PostedRow& row, const text::Text& category,
                  const text::Text& postdate, int status_code) override;
  void LeaveForLater(const std::vector<publish::PostedRow>& rows) override;

 private:
  std::optional<std::string> SourceUrl(const publish::PostedRow& row);
  void ReportOnce(ui::HistoryProblem problem, const std::string& reason);

  std::unique_ptr<HistoryStore> store_;
  ui::Window& window_;
  bool reported_ = false;
  bool write_failed_ = false;
};

}  // namespace ferrowick::history
