// Between and ReplacePairs over a 512 KB page of mixed ASCII and Chinese text
// with their markers near its end, against a plain std::string_view::find cut
// of the same page in the same run.
//   vs_find: helper time / find-cut time (goal: at most 2)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

#include "text/codecs.h"
#include "text/slicing.h"

namespace {

using Clock = std::chrono::steady_clock;
using ferrowick::text::Text;

// Both sides of a ratio use this same count, so it lengthens the timed spans without shifting the
// ratio.
constexpr int kRepeats = 20;

// About 512 KB of list-like markup with Chinese titles, then the article.
Text Page() {
  const Text line = ferrowick::text::Utf8ToText(
      "<li><span class=\"date\">2021-07-05</span><a href=\"/a/12345.html\">"
      "中文标题，新闻资讯与技术文章</a><p>摘要：今天的天气很好，我们去公园散步。</p></li>\n");
  Text page;
  while (page.size() < 512 * 1024) page += line;
  // Neither the markers nor the text to replace occur in the repeated list lines, so a search has
  // to pass the whole 512 KB before its first hit.
  page += ferrowick::text::Utf8ToText(
      "<h1 class=\"title\">文章标题</h1><div class=\"content\">正文<img "
      "src=\"/plus/download.php?id=1\">内容</div>");
  return page;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The baseline cut: first `before`, first `after` behind it, the bytes between.
std::string FindCut(std::string_view page, std::string_view before, std::string_view after) {
  const std::size_t p = page.find(before);
  if (p == std::string_view::npos) return std::string();
  const std::size_t q = p + before.size();
  // The search starts behind `before`, so an `after` that stands earlier in the page cannot match
  // and r - q is never negative.
  const std::size_t r = page.find(after, q);
  if (r == std::string_view::npos) return std::string();
  return std::string(page.substr(q, r - q));
}

// The baseline replacement: one find and the page rebuilt around it.
std::string FindReplace(std::string_view page, std::string_view old_text,
                        std::string_view new_text) {
  const std::size_t p = page.find(old_text);
  std::string out;
  // Room for the page plus all of `new_text` is enough even when `old_text` is empty, so the
  // appends never reallocate. Here an 18-byte path becomes 35 bytes and the result grows by 17.
  out.reserve(page.size() + new_text.size());
  // Without a match the page is still copied whole.
  if (p == std::string_view::npos) return out.append(page);
  out.append(page.substr(0, p)).append(new_text).append(page.substr(p + old_text.size()));
  return out;
}

void BM_BetweenAgainstFind(benchmark::State& state) {
  const Text page = Page();
  const Text before = "<div class=\"content\">";
  const Text after = "</div>";
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) benchmark::DoNotOptimize(FindCut(page, before, after));
    const double find_seconds = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(ferrowick::text::Between(page, before, after));
    }
    const double between_seconds = Seconds(start);
    // Only the helper's time is reported as the iteration time; the baseline shows up in the
    // counter alone.
    state.SetIterationTime(between_seconds);
    ours += between_seconds;
    baseline += find_seconds;
  }
  // Compared once outside the timed loop, so a ratio between differing results is reported as an
  // error at no cost to the timings.
  if (ferrowick::text::Between(page, before, after) != FindCut(page, before, after)) {
    state.SkipWithError("Between and the find cut disagree");
  }
  // A ratio of totals over all iterations: 30 ms against 20 ms gives 1.5. A zero baseline gives 0
  // instead of a division by zero.
  state.counters["vs_find"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_BetweenAgainstFind)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReplacePairsAgainstFind(benchmark::State& state) {
  const Text page = Page();
  const Text old_text = "/plus/download.php";
  const Text new_text = "http://example.cn/plus/download.php";
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(FindReplace(page, old_text, new_text));
    }
    const double find_seconds = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      // The pair list is built inside the loop, so its cost counts towards the helper's time.
      benchmark::DoNotOptimize(
          ferrowick::text::ReplacePairs(page, {{old_text, new_text}}, {.count = 10}));
    }
    const double replace_seconds = Seconds(start);
    state.SetIterationTime(replace_seconds);
    ours += replace_seconds;
    baseline += find_seconds;
  }
  // The two can agree because the page holds `old_text` once: FindReplace changes the first match
  // only, while the helper is given a count of 10.
  if (ferrowick::text::ReplacePairs(page, {{old_text, new_text}}, {.count = 10}) !=
      FindReplace(page, old_text, new_text)) {
    state.SkipWithError("ReplacePairs and the find replacement disagree");
  }
  state.counters["vs_find"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_ReplacePairsAgainstFind)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
