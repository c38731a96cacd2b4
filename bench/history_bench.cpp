// The history store's cost, measured against the same work without it in
// the same run.
//   BM_ScrapeWithHistory: whole scrape runs of 500 × 30 KB sample-site
//     articles at 0 ms (5 threads), one history recording every article of
//     every run / the same runs with no history, alternated.
//     history_vs_off (goal: at most 1.05).
//   BM_SkipCheck: the 只采集新文章 check of a 2,000-link list (half of them
//     known) against a history of 100,000 fetched addresses, through the
//     scrape's interface. check_ms (goal: at most 20), vs_goal = check_ms / 20.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "history/history_openers.h"
#include "history/history_store.h"
#include "sample_scrape_job.h"
#include "sample_site.h"
#include "scrape/scrape_job.h"
#include "support/memory_window.h"

namespace {

using ferrowick::sample_site::SampleSite;
using Clock = std::chrono::steady_clock;

constexpr int kArticles = 500;

// Removes a store's folder, whatever a history thread that tidies the store
// after a run still holds open there.
void RemoveStore(const std::filesystem::path& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// One whole run; with `history_dir`, the history there records it, as the
// program's one history in its run directory records every run.
double RunSeconds(SampleSite& site, const std::filesystem::path* history_dir, bool& complete) {
  const bool with_history = history_dir != nullptr;
  ferrowick::testing::MemoryWindow window;
  ferrowick::bench::SampleScrapeJob job(site, window, 5, "ferrowick-history-bench");
  if (with_history) job.context().open_history = ferrowick::history::ArticleHistoryIn(*history_dir);
  const auto start = Clock::now();
  ferrowick::scrape::RunScrapeJob(job.context());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  complete = complete && window.RowCount(ferrowick::ui::Table::kResults) == kArticles;
  if (with_history) {
    ferrowick::history::HistoryStore store(*history_dir);
    complete = complete && store.FetchedWithBody({site.Root() + "/news/article-1.html"})[0];
  }
  return seconds;
}

void BM_ScrapeWithHistory(benchmark::State& state) {
  SampleSite site(ferrowick::bench::SampleArticles(kArticles, 0));
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  const std::filesystem::path history_dir =
      std::filesystem::temp_directory_path() / "ferrowick-history-bench-store";
  RemoveStore(history_dir);
  std::filesystem::create_directories(history_dir);
  bool complete = true;
  // Untimed: the site's first answers, and the history's file being made.
  RunSeconds(site, nullptr, complete);
  RunSeconds(site, &history_dir, complete);
  double off = 0, on = 0;
  for (auto _ : state) {
    // Alternated, so that a drift of the machine weighs on both alike.
    const double off_now = RunSeconds(site, nullptr, complete);
    const double on_now = RunSeconds(site, &history_dir, complete);
    state.SetIterationTime(off_now + on_now);
    off += off_now;
    on += on_now;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["seconds_off"] = off / runs;
  state.counters["seconds_on"] = on / runs;
  state.counters["history_vs_off"] = on / off;
  RemoveStore(history_dir);
  if (!complete) state.SkipWithError("a run did not fill every row or record its articles");
}
BENCHMARK(BM_ScrapeWithHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_SkipCheck(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "ferrowick-history-skip-bench";
  RemoveStore(dir);
  std::filesystem::create_directories(dir);
  {
    ferrowick::history::HistoryStore store(dir);
    std::vector<ferrowick::history::ArticleRow> rows;
    for (int i = 0; i < 100000; ++i) {
      rows.push_back({.url = "http://news.test/article-" + std::to_string(i) + ".html",
                      .outcome = "200 OK",
                      .has_body = true,
                      .content_hash = std::to_string(i)});
    }
    store.RecordArticles(rows);
  }
  std::vector<std::string> links;
  for (int i = 0; i < 2000; ++i) {
    // Every other link is one of the stored ones, the rest are new.
    const int id = i % 2 == 0 ? i * 37 : 200000 + i;
    links.push_back("http://news.test/article-" + std::to_string(id) + ".html");
  }
  ferrowick::testing::MemoryWindow window;
  auto history = ferrowick::history::ArticleHistoryIn(dir)(window, {});
  if (!history) return state.SkipWithError("the history did not open");
  double total = 0;
  std::size_t known = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::vector<bool> skip = history->FetchedBefore(links);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    known = 0;
    for (bool b : skip) known += b;
  }
  const double ms = total * 1000 / static_cast<double>(state.iterations());
  state.counters["check_ms"] = ms;
  state.counters["vs_goal"] = ms / 20;
  state.counters["known"] = static_cast<double>(known);
  history.reset();
  RemoveStore(dir);
  if (known != 1000) state.SkipWithError("the check did not find the stored half");
}
BENCHMARK(BM_SkipCheck)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
