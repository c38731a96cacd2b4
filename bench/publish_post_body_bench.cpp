// The post body of one article: the template filled by BuildPostBody for a
// 256 KB Chinese article, against the same sixteen parts appended into one
// string directly, in the same run.
//   vs_append: BuildPostBody time / direct append time (goal: at most 40; the
//   five placeholder passes each walk the whole body character by character,
//   which still leaves well under a millisecond per article)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "publish/post_body.h"
#include "text/codecs.h"

namespace {

using Clock = std::chrono::steady_clock;
using ferrowick::text::Text;

constexpr int kRepeats = 20;

Text Content() {
  const Text paragraph = ferrowick::text::Utf8ToText(
      "<p>今天的天气很好，我们去公园散步。The quick brown fox jumps over the lazy dog. "
      "<img src=\"http://127.0.0.1:18631/uploads/a.png\" /></p>\n");
  Text content;
  while (content.size() < 256 * 1024) content += paragraph;
  return content;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The baseline: the sixteen parts with their values appended in one pass.
Text AppendBody(std::string_view title, std::string_view content, std::string_view sort,
                std::string_view postdate, std::string_view token) {
  const std::string delimiter = "------WebKitFormBoundaryTAWYFqTfp7WwwKrB";
  const std::pair<std::string_view, std::string_view> fields[] = {
      {"title", title},       {"titlecolor", ""}, {"img2local", "1"}, {"as_logid", "-1"},
      {"content", content},   {"excerpt", ""},    {"sort", sort},     {"tag", ""},
      {"postdate", postdate}, {"alias", ""},      {"password", ""},   {"allow_remark", "y"},
      {"token", token},       {"ishide", ""},     {"gid", "-1"},      {"author", "2"},
  };
  Text body;
  body.reserve(content.size() + 2048);
  for (const auto& [name, value] : fields) {
    body.append(delimiter).append("\r\nContent-Disposition: form-data; name=\"");
    body.append(name).append("\"\r\n\r\n").append(value).append("\r\n");
  }
  return body.append(delimiter).append("--\r\n");
}

void BM_BuildPostBodyAgainstAppend(benchmark::State& state) {
  const Text title = ferrowick::text::Utf8ToText("中文标题：新闻资讯与技术文章");
  const Text content = Content();
  const Text token = "8a2edeac4c5dad4c8917ab7f4115975f";
  const Text postdate = "2026-12-22 06:54:21";
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(AppendBody(title, content, "3", postdate, token));
    }
    const double append_seconds = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(
          ferrowick::publish::BuildPostBody(title, content, "3", postdate, token));
    }
    const double build_seconds = Seconds(start);
    state.SetIterationTime(build_seconds);
    ours += build_seconds;
    baseline += append_seconds;
  }
  if (ferrowick::publish::BuildPostBody(title, content, "3", postdate, token) !=
      AppendBody(title, content, "3", postdate, token)) {
    state.SkipWithError("BuildPostBody and the direct append disagree");
  }
  state.counters["vs_append"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_BuildPostBodyAgainstAppend)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
