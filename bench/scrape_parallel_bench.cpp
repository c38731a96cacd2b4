// Article downloads with the thread count's requests in flight: whole scrape
// runs (the job, its pool and the Scrape task) of 500 articles of 30 KB from
// the sample site, for thread counts 1, 5 and 16, timed in the same run.
//   delay 50 ms per article: speedup_5 = time(1) / time(5) (goal: at least 4),
//                            speedup_16 = time(1) / time(16) (goal: at least 10)
//   no delay:                slowdown_5 = time(5) / time(1) (goal: at most 1.1),
//                            slowdown_16_5 = time(16) / time(5) (goal: at most 1.0)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "sample_scrape_job.h"
#include "sample_site.h"
#include "scrape/scrape_job.h"
#include "support/memory_window.h"

namespace {

using ferrowick::sample_site::SampleSite;
using Clock = std::chrono::steady_clock;

constexpr int kArticles = 500;

// Seconds of one whole run with `threads` as the thread count.
double RunSeconds(SampleSite& site, int threads, bool& complete) {
  ferrowick::testing::MemoryWindow window;
  ferrowick::bench::SampleScrapeJob job(site, window, threads, "ferrowick-scrape-parallel-bench");
  const auto start = Clock::now();
  ferrowick::scrape::RunScrapeJob(job.context());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  complete = complete && window.RowCount(ferrowick::ui::Table::kResults) == kArticles;
  return seconds;
}

void BM_DelayedArticles(benchmark::State& state) {
  SampleSite site(ferrowick::bench::SampleArticles(kArticles, 50));
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  bool complete = true;
  for (auto _ : state) {
    const double one = RunSeconds(site, 1, complete);
    const double five = RunSeconds(site, 5, complete);
    const double sixteen = RunSeconds(site, 16, complete);
    state.SetIterationTime(one + five + sixteen);
    state.counters["seconds_1"] = one;
    state.counters["speedup_5"] = one / five;
    state.counters["speedup_16"] = one / sixteen;
  }
  if (!complete) state.SkipWithError("a run did not fill every row");
}
BENCHMARK(BM_DelayedArticles)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_ImmediateArticles(benchmark::State& state) {
  SampleSite site(ferrowick::bench::SampleArticles(kArticles, 0));
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  bool complete = true;
  double one = 0, five = 0, sixteen = 0;
  for (auto _ : state) {
    const double one_now = RunSeconds(site, 1, complete);
    const double five_now = RunSeconds(site, 5, complete);
    const double sixteen_now = RunSeconds(site, 16, complete);
    state.SetIterationTime(one_now + five_now + sixteen_now);
    one += one_now;
    five += five_now;
    sixteen += sixteen_now;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["seconds_1"] = one / runs;
  state.counters["seconds_5"] = five / runs;
  state.counters["seconds_16"] = sixteen / runs;
  state.counters["slowdown_5"] = five / one;
  state.counters["slowdown_16_5"] = sixteen / five;
  if (!complete) state.SkipWithError("a run did not fill every row");
}
BENCHMARK(BM_ImmediateArticles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
