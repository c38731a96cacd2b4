#include "runner/runner.h"

#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "history/history_openers.h"
#include "publish/blog_runs.h"
#include "text/codecs.h"
#include "ui/log.h"

namespace ferrowick::runner {
namespace {

// Followed by the run directory: another program holds its lock.
constexpr std::string_view kDirectoryInUse = "另一个运行正在使用运行目录：";
// Followed by the reason the lock file could not be opened or locked.
constexpr std::string_view kDirectoryNotLocked = "运行目录无法锁定：";

}  // namespace

Runner::Runner(ui::Window& window, std::filesystem::path run_directory,
               std::function<scrape::Rules()> take_rules)
    : session_(std::make_unique<publish::Session>()),
      job_thread_(std::make_unique<threads::Thread>()),
      job_pool_(std::make_unique<threads::ThreadPool>()),
      run_directory_(run_directory) {
  scrape_context_ = {.window = &window,
                     .run_directory = run_directory,
                     .take_rules = std::move(take_rules),
                     .job_thread = job_thread_.get(),
                     .job_pool = job_pool_.get(),
                     .open_history = history::ArticleHistoryIn(run_directory)};
  publish_context_ = {.window = &window,
                      .session = session_.get(),
                      .open_history = history::PostingHistoryIn(std::move(run_directory))};
}

bool Runner::HoldRunDirectory() {
  std::string problem;
  const files::RunLock::Outcome outcome =
      run_lock_.Acquire(run_directory_, false, nullptr, nullptr, &problem);
  if (outcome == files::RunLock::Outcome::kLocked) return true;
  ui::Window& window = *scrape_context_.window;
  const text::Text message =
      outcome == files::RunLock::Outcome::kBusy
          ? text::Message(kDirectoryInUse) + text::Utf8ToText(run_directory_.string())
          : text::Message(kDirectoryNotLocked) + text::Utf8ToText(problem);
  window.SetStatusText(message);
  window.ShowStatusLabel();
  ui::AppendLog(window, message);
  return false;
}

void Runner::LetGoOfRunDirectoryWhenIdle(bool postings_running) {
  if (!run_lock_.Held() || postings_running || job_thread_->IsRunning()) return;
  const threads::PoolState pool = job_pool_->State();
  const bool pool_idle = pool == threads::PoolState::kClosed ||
                         (pool == threads::PoolState::kRunning && job_pool_->IsDrained());
  if (pool_idle) run_lock_.Release();
}

Runner::~Runner() {
  job_thread_.reset();
  job_pool_.reset();
}

bool Runner::StartScrape() { return scrape::StartScrapeJob(scrape_context_); }

void Runner::StopScrape() { scrape::StopScrapeJob(scrape_context_); }

bool Runner::WaitScrape(int32_t milliseconds) { return job_thread_->Wait(milliseconds); }

void Runner::WaitForStoppedScrape() {
  // The stopped job leaves its pool as it was: Running when it was stopped
  // before it closed it (the queued task still runs), or Closing until the
  // task ends. Either way the task is stopped and writes the run log.
  // Everything of the stopped run ends first: its job too, which a stop that
  // fell before it made its pool does not keep from making it (and queueing
  // its task) after a first look here found the pool Closed. Then a pool it
  // left Running is closed; the state is read afresh each turn.
  const std::weak_ptr<const void> run = scrape_context_.run_stop->Alive();
  for (;;) {
    const threads::PoolState state = job_pool_->State();
    if (run.expired()) {
      if (state == threads::PoolState::kClosed) return;
      if (state == threads::PoolState::kRunning) {
        job_pool_->Close(threads::CloseMode::kRunAndWait);
        continue;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool Runner::Login() { return publish::RunBlogLogin(publish_context_); }

void Runner::Post(const scrape::Rules& rules) {
  publish::PublishContext context = PostingContext(rules);
  publish::RunBlogPosting(context);
}

publish::PublishContext Runner::PostingContext(const scrape::Rules& rules) {
  publish::PublishContext context = publish_context_;
  context.rules = rules;
  context.stop = std::make_shared<publish::PostingStop>();
  std::lock_guard lock(postings_mutex_);
  std::erase_if(postings_, [](const auto& stop) { return stop.expired(); });
  postings_.push_back(context.stop);
  return context;
}

void Runner::StopPostings() {
  std::lock_guard lock(postings_mutex_);
  for (const auto& weak : postings_) {
    if (const auto stop = weak.lock()) stop->Request();
  }
}

void Runner::LetGo() {
  session_->SetCookies({});
  session_->SetToken({});
  job_thread_->Close();
  job_pool_->Close(threads::CloseMode::kDropNoWait);
}

}  // namespace ferrowick::runner
