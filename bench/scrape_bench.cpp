// A scrape of 500 articles of 30 KB from the sample site on loopback, driven
// through the in-memory window, against the same 500 pages fetched one after
// another by a bare libcurl loop in the same run.
//   vs_curl:        scrape time / libcurl loop time (goal: at most 1.3)
//   peak_mem_ratio: peak memory growth during the scrape / the article bytes
//                   (goal: at most 3)
//   fetch_vs_curl:  the same 500 pages through the Web request alone / the
//                   libcurl loop: the share of the scrape's cost that is the
//                   download itself
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "account/rule_form.h"
#include "process_memory.h"
#include "sample_site.h"
#include "scrape/fetch.h"
#include "scrape/scrape_task.h"
#include "support/memory_window.h"

namespace {

using ferrowick::sample_site::SampleSite;
using ferrowick::sample_site::SiteOptions;
using Clock = std::chrono::steady_clock;

constexpr int kArticles = 500;
constexpr std::size_t kArticleBytes = 30 * 1024;

SiteOptions Options() {
  SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = kArticles;
  options.article_bytes = kArticleBytes;
  return options;
}

std::size_t Collect(char*, std::size_t size, std::size_t count, void* total) {
  *static_cast<std::size_t*>(total) += size * count;
  return size * count;
}

// The 500 pages through one libcurl easy handle per request, as the Web
// request opens one per call. Returns the bytes received.
std::size_t CurlLoop(const std::string& root) {
  std::size_t total = 0;
  for (int id = 1; id <= kArticles; ++id) {
    CURL* handle = curl_easy_init();
    const std::string url = root + ferrowick::sample_site::ArticlePath(id);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &total);
    curl_easy_perform(handle);
    curl_easy_cleanup(handle);
  }
  return total;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void BM_ScrapeAgainstCurlLoop(benchmark::State& state) {
  SampleSite site(Options());
  if (!site.Start(0)) {
    state.SkipWithError("cannot start the sample site");
    return;
  }
  const std::filesystem::path run_dir =
      std::filesystem::temp_directory_path() / "ferrowick-scrape-bench";
  std::filesystem::create_directories(run_dir);
  double curl_total = 0, scrape_total = 0, fetch_total = 0, peak_ratio = 0;
  std::size_t article_bytes = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    article_bytes = CurlLoop(site.Root());
    const double curl_seconds = Seconds(start);

    start = Clock::now();
    for (int id = 1; id <= kArticles; ++id) {
      benchmark::DoNotOptimize(
          ferrowick::scrape::FetchPage(site.Root() + ferrowick::sample_site::ArticlePath(id)));
    }
    fetch_total += Seconds(start);

    ferrowick::testing::MemoryWindow window;
    window.SetFieldText(ferrowick::ui::kFieldTarget, site.Root() + "/news/list.html");
    window.SetFieldText(ferrowick::ui::kFieldLinkPrefix, site.Root());
    ferrowick::scrape::SharedText rule(ferrowick::sample_site::kLinkRule);
    ferrowick::scrape::ScrapeContext context;
    context.window = &window;
    context.run_directory = run_dir;
    context.take_rules = ferrowick::account::WindowRules(window, rule);
    ferrowick::bench::ResetPeak();
    const std::size_t before = ferrowick::bench::StatusBytes("VmRSS");
    start = Clock::now();
    ferrowick::scrape::RunScrapeTask(context);
    const double scrape_seconds = Seconds(start);
    const std::size_t peak = ferrowick::bench::StatusBytes("VmHWM");
    state.SetIterationTime(scrape_seconds);
    if (window.RowCount(ferrowick::ui::Table::kResults) != kArticles) {
      state.SkipWithError("the scrape did not fill every row");
      break;
    }
    curl_total += curl_seconds;
    scrape_total += scrape_seconds;
    // The peak mark can lag the resident size it was reset to: no growth then.
    const std::size_t growth = peak > before ? peak - before : 0;
    peak_ratio = std::max(peak_ratio, static_cast<double>(growth) / article_bytes);
  }
  state.counters["vs_curl"] = curl_total > 0 ? scrape_total / curl_total : 0;
  state.counters["peak_mem_ratio"] = peak_ratio;
  state.counters["fetch_vs_curl"] = curl_total > 0 ? fetch_total / curl_total : 0;
  state.counters["article_MB"] = static_cast<double>(article_bytes) / (1024 * 1024);
  std::filesystem::remove_all(run_dir);
}
BENCHMARK(BM_ScrapeAgainstCurlLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
