// The post body of one article, in the same run:
//   - BuildPostBody for a 256 KB Chinese article, against the same sixteen
//     parts appended into one string directly and converted to UTF-8 in one
//     go, the way the body went out before each field was built on its own.
//       vs_append: BuildPostBody time / direct append time (goal: at most 1.3;
//       each value is converted on its own and the numeric-reference scan
//       runs over the title and content)
//   - the numeric-reference step over a 256 KB article, mostly Chinese with a
//     few emoji: the body built with the step (BuildPostBody) against the
//     same body built with the step left out.
//       vs_without_references: with / without (goal: at most 1.2)
//       step_vs_body: the step alone, appending the article's UTF-8 with its
//       references to a string, / the body built without it (reported, no
//       goal of its own)
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "publish/numeric_references.h"
#include "publish/post_body.h"
#include "text/codecs.h"

namespace {

using Clock = std::chrono::steady_clock;
using ferrowick::text::Text;

constexpr int kRepeats = 20;
constexpr std::size_t kArticleBytes = 256 * 1024;

Text Article(std::string_view paragraph_utf8) {
  const Text paragraph = ferrowick::text::Utf8ToText(paragraph_utf8);
  Text content;
  while (content.size() < kArticleBytes) content += paragraph;
  return content;
}

Text Content() {
  return Article(
      "<p>今天的天气很好，我们去公园散步。The quick brown fox jumps over the lazy dog. "
      "<img src=\"http://127.0.0.1:18631/uploads/a.png\" /></p>\n");
}

// Mostly Chinese, one emoji in about every 700 bytes.
Text EmojiContent() {
  return Article(
      "<p>今天的天气很好，我们去公园散步。公园里的花开得正艳，游人络绎不绝，孩子们在草地上"
      "奔跑嬉戏，老人们在树荫下下棋聊天。湖面上微风吹过，泛起层层涟漪，几只白鹭在水边觅食。"
      "我们沿着小路慢慢走着，一边欣赏风景，一边谈论最近读过的书和看过的电影。傍晚时分，夕阳"
      "把天空染成了金红色，大家都拿出手机拍照留念😀。回家的路上，街边的小吃摊飘来阵阵香气，"
      "让人忍不住停下脚步，买了几串烤肉和一杯奶茶，心满意足地结束了这美好的一天。</p>\n");
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

ferrowick::publish::PostFields Fields(const Text& title, const Text& content) {
  return {.title = title,
          .content = content,
          .category_id = "3",
          .publish_time = "2026-12-22 06:54:21",
          .token = "8a2edeac4c5dad4c8917ab7f4115975f"};
}

// The baseline of vs_append: the sixteen parts with their values appended in
// one pass, then the whole converted to UTF-8.
std::string AppendBody(std::string_view title, std::string_view content, std::string_view sort,
                       std::string_view postdate, std::string_view token) {
  const std::string delimiter = "--" + std::string(ferrowick::publish::kCapturedBoundary);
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
  return ferrowick::text::TextToUtf8(body.append(delimiter).append("--\r\n"));
}

// The baseline of vs_without_references: the body built the same way, each
// value converted to UTF-8 on its own and appended, with the step left out.
std::string BodyWithoutReferences(const ferrowick::publish::PostFields& fields) {
  const std::array<std::string, 16> values = ferrowick::publish::PostValues(fields);
  const std::string_view boundary = ferrowick::publish::kCapturedBoundary;
  std::size_t size = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    size += boundary.size() + ferrowick::publish::kFieldNames[i].size() + values[i].size() + 52;
    // The same room as BuildPostBody keeps for references.
    if (ferrowick::publish::IsReferencedField(i)) size += values[i].size() / 4;
  }
  std::string body;
  body.reserve(size + boundary.size() + 6);
  for (std::size_t i = 0; i < values.size(); ++i) {
    body.append("--").append(boundary).append("\r\n");
    body.append("Content-Disposition: form-data; name=\"")
        .append(ferrowick::publish::kFieldNames[i])
        .append("\"\r\n");
    body.append("\r\n").append(values[i]).append("\r\n");
  }
  return body.append("--").append(boundary).append("--\r\n");
}

// Large blocks stay in the heap once freed, so neither side of a comparison
// pays for pages the allocator handed back after the other: both measure the
// building, not the page faults of fresh memory.
void KeepFreedBlocks() {
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

void BM_BuildPostBodyAgainstAppend(benchmark::State& state) {
  KeepFreedBlocks();
  const Text title = ferrowick::text::Utf8ToText("中文标题：新闻资讯与技术文章");
  const Text content = Content();
  const ferrowick::publish::PostFields fields = Fields(title, content);
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(AppendBody(title, content, "3", fields.publish_time, fields.token));
    }
    const double append_seconds = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(
          ferrowick::publish::BuildPostBody(fields, ferrowick::publish::kCapturedBoundary));
    }
    const double build_seconds = Seconds(start);
    state.SetIterationTime(build_seconds);
    ours += build_seconds;
    baseline += append_seconds;
  }
  if (ferrowick::publish::BuildPostBody(fields, ferrowick::publish::kCapturedBoundary) !=
      AppendBody(title, content, "3", fields.publish_time, fields.token)) {
    state.SkipWithError("BuildPostBody and the direct append disagree");
  }
  state.counters["vs_append"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_BuildPostBodyAgainstAppend)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NumericReferencesAgainstBodyWithout(benchmark::State& state) {
  KeepFreedBlocks();
  const Text title = ferrowick::text::Utf8ToText("表情😀测试：新闻资讯与技术文章");
  const Text content = EmojiContent();
  const std::string content_utf8 = ferrowick::text::TextToUtf8(content);
  const ferrowick::publish::PostFields fields = Fields(title, content);
  auto time_without = [&] {
    const auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) benchmark::DoNotOptimize(BodyWithoutReferences(fields));
    return Seconds(start);
  };
  auto time_with = [&] {
    const auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(
          ferrowick::publish::BuildPostBody(fields, ferrowick::publish::kCapturedBoundary));
    }
    return Seconds(start);
  };
  double with = 0, without = 0, step = 0;
  bool with_first = false;
  for (auto _ : state) {
    // The two take turns going first, so neither gains from the other's
    // warm caches or freed memory.
    with_first = !with_first;
    double with_seconds = 0, without_seconds = 0;
    if (with_first) {
      with_seconds = time_with();
      without_seconds = time_without();
    } else {
      without_seconds = time_without();
      with_seconds = time_with();
    }
    const auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      std::string out;
      out.reserve(content_utf8.size() + content_utf8.size() / 4);
      ferrowick::publish::AppendReferencingBeyondBmp(out, content_utf8);
      benchmark::DoNotOptimize(out);
    }
    step += Seconds(start);
    state.SetIterationTime(with_seconds);
    with += with_seconds;
    without += without_seconds;
  }
  const std::string body =
      ferrowick::publish::BuildPostBody(fields, ferrowick::publish::kCapturedBoundary);
  if (body.find("&#x1F600;") == std::string::npos || body.find("\xF0\x9F\x98\x80") != body.npos) {
    state.SkipWithError("the emoji did not become references");
  }
  if (ferrowick::publish::ReferenceBeyondBmp(BodyWithoutReferences(fields)) != body) {
    state.SkipWithError("the two bodies differ in more than the references");
  }
  state.counters["vs_without_references"] = without > 0 ? with / without : 0;
  state.counters["step_vs_body"] = without > 0 ? step / without : 0;
}
BENCHMARK(BM_NumericReferencesAgainstBodyWithout)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
