// One whole scrape job over the sample site's list page, set up as the start
// button sets it up: the rule fields and the thread count in `window`, the
// sample link rule, a job thread and a job pool of its own, and a run
// directory in the temporary folder that is removed again afterwards.
//   SampleScrapeJob job(site, window, 16, "ferrowick-my-bench");
//   ferrowick::scrape::RunScrapeJob(job.context());
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "account/rule_form.h"
#include "sample_site.h"
#include "scrape/scrape_job.h"
#include "scrape/shared_text.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"
#include "ui/window.h"

namespace ferrowick::bench {

// The sample site serving one list page of `articles` articles of 30 KB each,
// every article answered after `delay_ms`.
inline sample_site::SiteOptions SampleArticles(int articles, int delay_ms) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = articles;
  options.article_bytes = 30 * 1024;
  options.delay_ms = delay_ms;
  return options;
}

class SampleScrapeJob {
 public:
  SampleScrapeJob(sample_site::SampleSite& site, ui::Window& window, int threads,
                  std::string_view run_directory_name)
      : run_directory_(std::filesystem::temp_directory_path() / std::string(run_directory_name)),
        rule_(sample_site::kLinkRule) {
    std::filesystem::create_directories(run_directory_);
    window.SetFieldText(ui::kFieldTarget, site.Root() + "/news/list.html");
    window.SetFieldText(ui::kFieldLinkPrefix, site.Root());
    window.SetFieldText(ui::kFieldThreadCount, std::to_string(threads));
    context_.window = &window;
    context_.run_directory = run_directory_;
    context_.take_rules = ferrowick::account::WindowRules(window, rule_);
    context_.job_thread = &job_thread_;
    context_.job_pool = &pool_;
  }
  // Whatever a history thread that tidies the run's store still holds there
  // is left to the temporary folder.
  ~SampleScrapeJob() {
    std::error_code ignored;
    std::filesystem::remove_all(run_directory_, ignored);
  }
  SampleScrapeJob(const SampleScrapeJob&) = delete;
  SampleScrapeJob& operator=(const SampleScrapeJob&) = delete;

  scrape::ScrapeContext& context() { return context_; }

 private:
  std::filesystem::path run_directory_;
  scrape::SharedText rule_;
  threads::Thread job_thread_;
  threads::ThreadPool pool_;
  scrape::ScrapeContext context_;
};

}  // namespace ferrowick::bench
