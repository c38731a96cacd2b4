#include "runner/runner.h"

#include <chrono>
#include <thread>
#include <utility>

#include "history/history_openers.h"
#include "publish/blog_runs.h"

namespace ferrowick::runner {

Runner::Runner(ui::Window& window, std::filesystem::path run_directory,
               std::function<scrape::Rules()> take_rules)
    : session_(std::make_unique<publish::Session>()),
      job_thread_(std::make_unique<threads::Thread>()),
      job_pool_(std::make_unique<threads::ThreadPool>()) {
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
  if (job_pool_->State() == threads::PoolState::kRunning) {
    job_pool_->Close(threads::CloseMode::kRunAndWait);
  }
  while (job_pool_->State() != threads::PoolState::kClosed) {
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
