#include "history/fetch_recorder.h"

#include <utility>

#include "history/content_hash.h"
#include "history/messages.h"
#include "text/codecs.h"
#include "ui/log.h"

namespace ferrowick::history {

FetchRecorder::FetchRecorder(std::unique_ptr<HistoryStore> store, ui::Window& window)
    : store_(std::move(store)), window_(window), writer_([this] { WriteLoop(); }) {}

FetchRecorder::~FetchRecorder() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

std::vector<bool> FetchRecorder::FetchedBefore(const std::vector<text::Text>& urls) {
  try {
    std::lock_guard lock(store_mutex_);
    return store_->FetchedWithBody(urls);
  } catch (const SqliteError& error) {
    ReportOnce(kReadFailed, error.message);
    return std::vector<bool>(urls.size(), false);
  }
}

void FetchRecorder::RecordFetch(scrape::FetchRecord record) {
  {
    std::lock_guard lock(mutex_);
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
      last = done_ && batch.empty();
    }
    if (last) return;
    if (failed) continue;  // a failed write stops recording for this run
    std::vector<ArticleRow> rows;
    rows.reserve(batch.size());
    const std::int64_t now = NowSeconds();
    for (scrape::FetchRecord& record : batch) {
      rows.push_back({.url = std::move(record.url),
                      .fetched_at = now,
                      .outcome = std::move(record.outcome),
                      .has_body = record.has_body,
                      .content_hash = ArticleHash(record.title, record.content)});
    }
    try {
      std::lock_guard lock(store_mutex_);
      store_->RecordArticles(rows);
    } catch (const SqliteError& error) {
      failed = true;
      ReportOnce(kWriteFailed, error.message);
    }
  }
}

void FetchRecorder::ReportOnce(std::string_view message_utf8, const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    if (reported_) return;
    reported_ = true;
  }
  ui::AppendLog(window_, text::Message(message_utf8) + text::Utf8ToText(reason));
}

}  // namespace ferrowick::history
