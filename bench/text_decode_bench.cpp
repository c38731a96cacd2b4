// DecodeResponseText of a 512 KB UTF-8 page that declares its charset in a
// meta tag, against one raw ICU conversion of the same bytes from UTF-8 to
// GB18030 (ucnv_convert) in the same run.
//   vs_icu: DecodeResponseText time / raw conversion time (goal: at most 1.5)
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <chrono>
#include <string>

#include "http/response_decoding.h"
#include "text/codecs.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepeats = 10;

// About 512 KB of an article page in UTF-8, Chinese text between markup.
std::string Utf8Page() {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" "
      "content=\"text/html; charset=utf-8\"><title>文章</title></head><body>\n";
  while (page.size() < 512 * 1024) {
    page +=
        "<p class=\"para\">今天的天气很好，我们去公园散步。新闻资讯与技术文章 😀 "
        "<a href=\"/a/1.html\">链接</a></p>\n";
  }
  return page + "</body></html>";
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string RawConvert(const std::string& utf8) {
  std::string out(utf8.size() * 2 + 16, '\0');
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length =
      ucnv_convert("gb18030", "utf-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                   static_cast<int32_t>(utf8.size()), &error);
  out.resize(U_SUCCESS(error) ? static_cast<std::size_t>(length) : 0);
  return out;
}

void BM_DecodeAgainstRawIcu(benchmark::State& state) {
  const std::string page = Utf8Page();
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) benchmark::DoNotOptimize(RawConvert(page));
    const double raw_seconds = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(ferrowick::http::DecodeResponseText(page));
    }
    const double decode_seconds = Seconds(start);
    state.SetIterationTime(decode_seconds);
    ours += decode_seconds;
    baseline += raw_seconds;
  }
  if (ferrowick::http::DecodeResponseText(page) != RawConvert(page)) {
    state.SkipWithError("DecodeResponseText and the raw conversion disagree");
  }
  state.counters["vs_icu"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_DecodeAgainstRawIcu)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
