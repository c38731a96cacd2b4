// The scrape's side of the history store: the skip check before a run's
// downloads, and the run's articles recorded on a writer thread of its own,
// so that hashing and SQLite (a lock another program holds included) never
// hold up the Scrape task. Records are written in batches, one transaction
// each; destroying the recorder writes what is left and ends the thread.
// A failed read or write is logged once; the scrape goes on regardless.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "history/history_store.h"
#include "scrape/article_history.h"

namespace ferrowick::history {

class FetchRecorder : public scrape::ArticleHistory {
 public:
  FetchRecorder(std::unique_ptr<HistoryStore> store, ui::Window& window);
  ~FetchRecorder() override;

  std::vector<bool> FetchedBefore(const std::vector<text::Text>& urls) override;
  void RecordFetch(scrape::FetchRecord record) override;

 private:
  void WriteLoop();
  void ReportOnce(std::string_view message_utf8, const std::string& reason);

  std::unique_ptr<HistoryStore> store_;  // the writer thread's, and the skip check's before it
  ui::Window& window_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<scrape::FetchRecord> queue_;
  bool done_ = false;
  bool reported_ = false;
  std::mutex store_mutex_;
  std::thread writer_;
};

}  // namespace ferrowick::history
