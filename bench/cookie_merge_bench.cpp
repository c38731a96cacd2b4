// The cookie merge of one request: a cookie text of 8,000 cookies with three
// new ones merged into it (one of a name it already holds), against the same
// two texts joined, split at "; " and joined again, in the same run.
//   vs_split: MergeCookies time / split-and-join time (goal: at most 12; the
//   merge tidies and splits the text twice and looks each name and each entry
//   up in a hash set, so it stays a constant factor of one pass over the text
//   however many cookies it holds)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "http/cookie_text.h"
#include "text/text.h"

namespace {

using Clock = std::chrono::steady_clock;
using ferrowick::text::Text;

constexpr int kCookies = 8000;
constexpr int kRepeats = 5;

Text ManyCookies() {
  Text cookies;
  for (int i = 0; i < kCookies; ++i) {
    if (i > 0) cookies += "; ";
    cookies += "cookie_" + std::to_string(i) + "=value_" + std::to_string(i * 7919);
  }
  return cookies;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The baseline: both texts split into their entries and joined again.
Text SplitAndJoin(const Text& cookie_text, const Text& new_cookies) {
  Text joined;
  joined.reserve(cookie_text.size() + new_cookies.size() + 2);
  for (const Text& entry : ferrowick::text::Split(new_cookies + "; " + cookie_text, "; ")) {
    joined += entry;
    joined += "; ";
  }
  joined.resize(joined.size() - 2);
  return joined;
}

void BM_MergeCookiesAgainstSplit(benchmark::State& state) {
  const Text cookie_text = ManyCookies();
  const Text new_cookies = "PHPSESSID=4f1c2e; cookie_17=changed; EM_AUTHCOOKIE_x=1";
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(SplitAndJoin(cookie_text, new_cookies));
    }
    const double split_seconds = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(ferrowick::http::MergeCookies(cookie_text, new_cookies));
    }
    const double merge_seconds = Seconds(start);
    state.SetIterationTime(merge_seconds);
    ours += merge_seconds;
    baseline += split_seconds;
  }
  const Text merged = ferrowick::http::MergeCookies(cookie_text, new_cookies);
  if (merged.size() + std::string("; cookie_17=value_134623").size() !=
      SplitAndJoin(cookie_text, new_cookies).size()) {
    state.SkipWithError("the merge did not replace exactly one cookie");
  }
  state.counters["vs_split"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_MergeCookiesAgainstSplit)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
