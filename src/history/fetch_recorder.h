// The scrape's side of the history store: the skip check before a run's
// downloads, and the run's articles and Results rows recorded on a writer
// thread of its own, so that hashing and SQLite (a lock another program
// holds included) never hold up the Scrape task. Records are written in
// batches as one scrape run of the store, the rows' texts to the run's file
// of row texts as each batch comes and the rest committed a few batches at a
// time (kCommitRows, kCommitEvery); destroying
// the recorder writes what is left, marks the run whole and ends the thread;
// the older runs' rows are then dropped and the write-ahead log merged into
// the file by a thread of its own that nothing waits for, since the merge's
// disk sync can take longer than the whole scrape (or, in a program that ends
// after the run, at once on the recorder's connection: see Tidying). A failed read or write is
// logged once; the scrape goes on regardless.
//
// The records wait for the writer in a queue of at most kQueueBytes of text:
// a scrape that gets that far ahead of the writer waits for it to catch up,
// so a run's memory never holds a second copy of every article beside the
// Results table. The writer takes tens of megabytes a second, far more than
// the downloads bring; only a store another program keeps locked holds it
// up, and then for no longer than the busy timeout, after which the writer
// gives up recording and the scrape goes on unhindered.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "history/history_store.h"
#include "scrape/article_history.h"

namespace ferrowick::history {

// Where the store is tidied after the run (HistoryStore::TidyInBackground):
// on a detached thread that nothing waits for (a program that stays open,
// the window), or at the recorder's end on its own connection
// (HistoryStore::TidyNow), for a program that ends right after the run and
// merges the log at its exit (ferrowick-run).
enum class Tidying { kInBackground, kAtTheEnd };

class FetchRecorder : public scrape::ArticleHistory {
 public:
  // The most text (titles, contents, addresses) the queue holds before
  // RecordFetch waits for the writer; a record larger than this alone still
  // goes in once the queue is empty.
  static constexpr std::size_t kQueueBytes = std::size_t{1} << 20;
  // The writer commits a run's records at its first batch (which numbers
  // the run), at its last, and in between once kCommitRows rows or
  // kCommitEvery have passed since the previous commit; the batches between
  // commits have their texts written to the run's file at once and their
  // rows staged (HistoryStore::StageScrape). Every commit writes the pages it
  // changed to the write-ahead log again, so one commit a batch made the log
  // grow by megabytes a run.
  static constexpr std::size_t kCommitRows = 1000;
  static constexpr std::chrono::milliseconds kCommitEvery{1000};

  FetchRecorder(std::unique_ptr<HistoryStore> store, ui::Window& window,
                Tidying tidying = Tidying::kInBackground);
  ~FetchRecorder() override;

  std::vector<bool> FetchedBefore(const std::vector<text::Text>& urls) override;
  void RecordFetch(scrape::FetchRecord record) override;

 private:
  void WriteLoop();
  void Write(std::vector<scrape::FetchRecord>& batch, bool last);
  void ReportOnce(ui::HistoryProblem problem, const std::string& reason);

  std::unique_ptr<HistoryStore> store_;  // the writer thread's, and the skip check's before it
  ui::Window& window_;
  const std::int64_t started_at_;
  const Tidying tidying_;
  std::int64_t run_ = 0;  // the writer thread's: the store's number of this run once written
  std::size_t staged_rows_ = 0;  // the writer thread's: rows since the last commit
  std::chrono::steady_clock::time_point committed_at_{};  // the writer thread's
  std::mutex mutex_;
  std::condition_variable wake_;  // the writer: records queued, or the end
  std::condition_variable room_;  // RecordFetch: the writer freed queued bytes
  std::vector<scrape::FetchRecord> queue_;
  std::size_t queued_bytes_ = 0;  // of queue_ and of the batch being written
  bool done_ = false;
  bool reported_ = false;
  std::mutex store_mutex_;
  std::thread writer_;
};

}  // namespace ferrowick::history
