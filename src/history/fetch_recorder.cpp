/*
 * Moves scraped records from the calling thread to one writer thread, which hashes them and passes
 * them to the store in batches. RecordFetch fills queue_ and WriteLoop empties it under mutex_,
 * while store_mutex_ separately guards reads and writes of the store, so a slow write does not
 * hold the queue's lock. The destructor sets done_, joins the writer after its last batch and only
 * then tidies the store.
 */
#include "history/fetch_recorder.h"

#include <chrono>
#include <utility>

#include "history/content_hash.h"
#include "text/codecs.h"

namespace ferrowick::history {

namespace {

std::size_t TextBytes(const scrape::FetchRecord& record) {
  return record.row_id.size() + record.url.size() + record.outcome.size() + record.title.size() +
         record.content.size();
}

}  // namespace

FetchRecorder::FetchRecorder(std::unique_ptr<HistoryStore> store, ui::Window& window,
                             Tidying tidying)
    : store_(std::move(store)), window_(window), started_at_(NowSeconds()), tidying_(tidying) {
  // Done before the writer starts, since it touches the connection without store_mutex_.
  store_->DeferLogMerge();
  writer_ = std::thread([this] { WriteLoop(); });
}

FetchRecorder::~FetchRecorder() {
  {
    std::lock_guard lock(mutex_);
    // Set under mutex_ so that the writer cannot miss it between testing its condition and going
    // to sleep.
    done_ = true;
  }
  wake_.notify_one();
  writer_.join();
  if (tidying_ == Tidying::kAtTheEnd) {
    store_->TidyNow();
  } else {
    store_->TidyInBackground();
  }
}

std::vector<bool> FetchRecorder::FetchedBefore(const std::vector<text::Text>& urls) {
  try {
    std::lock_guard lock(store_mutex_);
    return store_->FetchedWithBody(urls);
  } catch (const std::exception& error) {
    ReportOnce(ui::HistoryProblem::kReadFailed, error.what());
    return std::vector<bool>(urls.size(), false);
  }
}

void FetchRecorder::RecordFetch(scrape::FetchRecord record) {
  const std::size_t bytes = TextBytes(record);
  {
    std::unique_lock lock(mutex_);
    // The limit is 1,048,576 bytes: with 1,000,000 queued, a record of 100,000 waits, while one of
    // 3,000,000 goes in once the count is 0.
    room_.wait(lock, [&] { return queued_bytes_ == 0 || queued_bytes_ + bytes <= kQueueBytes; });
    queued_bytes_ += bytes;
    queue_.push_back(std::move(record));
  }
  wake_.notify_one();
}

void FetchRecorder::WriteLoop() {
  bool failed = false;
  for (;;) {
    std::vector<scrape::FetchRecord> batch;
    bool last;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return done_ || !queue_.empty(); });
      batch.swap(queue_);
      // No record follows the end: this batch is the run's last.
      last = done_;
    }
    std::size_t bytes = 0;
    // Counted before Write moves the strings out, so that what is subtracted below equals what
    // RecordFetch added.
    for (const scrape::FetchRecord& record : batch) bytes += TextBytes(record);
    if (!failed) {  // a failed write stops recording for this run
      try {
        // An empty last batch is written too, since it marks the run finished.
        Write(batch, last);
      } catch (const std::exception& error) {
        failed = true;
        ReportOnce(ui::HistoryProblem::kWriteFailed, error.what());
      }
    }
    // Reached after a failure as well, so a waiting RecordFetch still gets room. The swap frees
    // the texts before their bytes are given back; clear() would keep the vector's capacity.
    std::vector<scrape::FetchRecord>().swap(batch);
    {
      std::lock_guard lock(mutex_);
      queued_bytes_ -= bytes;
    }
    room_.notify_all();
    if (last) return;
  }
}

void FetchRecorder::Write(std::vector<scrape::FetchRecord>& batch, bool last) {
  ScrapeBatch write{.run = run_, .started_at = started_at_, .finished = last};
  write.articles.reserve(batch.size());
  write.rows.reserve(batch.size());
  const std::int64_t now = NowSeconds();
  for (scrape::FetchRecord& record : batch) {
    // The address is copied because the row below needs it too, and the hash is taken before title
    // and content are moved away.
    write.articles.push_back({.url = record.url,
                              .fetched_at = now,
                              .outcome = std::move(record.outcome),
                              .has_body = record.has_body,
                              .content_hash = ArticleHash(record.title, record.content)});
    write.rows.push_back({.row_id = std::move(record.row_id),
                          .url = std::move(record.url),
                          .title = std::move(record.title),
                          .content = std::move(record.content)});
  }
  std::lock_guard lock(store_mutex_);
  const auto now_time = std::chrono::steady_clock::now();
  staged_rows_ += write.rows.size();
  // run_ is 0 until the first commit returns a number. staged_rows_ already counts this batch: 990
  // staged rows and 10 new ones make 1000, which commits.
  if (run_ != 0 && !last && staged_rows_ < kCommitRows && now_time - committed_at_ < kCommitEvery) {
    store_->StageScrape(write);
    return;
  }
  run_ = store_->RecordScrape(write);
  staged_rows_ = 0;
  committed_at_ = now_time;
}

void FetchRecorder::ReportOnce(ui::HistoryProblem problem, const std::string& reason) {
  {
    // The writer and the caller of FetchedBefore can both get here. One flag covers reads and
    // writes, so only the first failure is reported, after the lock is released.
    std::lock_guard lock(mutex_);
    if (reported_) return;
    reported_ = true;
  }
  window_.Events().HistoryFailed(problem, text::Utf8ToText(reason));
}

}  // namespace ferrowick::history
