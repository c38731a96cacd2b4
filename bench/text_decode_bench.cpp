// DecodeResponseText of a 512 KB UTF-8 page that declares its charset in a
// meta tag, against one raw ICU conversion of the same bytes from UTF-8 to
// GB18030 (ucnv_convert) in the same run.
//   vs_icu: DecodeResponseText time / raw conversion time (goal: at most 1.5)
// And DecodeResponseText of the sample site's 30 KB articles (GBK and UTF-8
// pages in turn, as a scrape fetches them) against the same decoding with its
// setup done on every call: the meta pattern compiled by a fresh Regex object,
// the ICU converters opened and closed.
//   vs_per_call_setup: DecodeResponseText time / that time (below 1: the
//                      saving of compiling and opening once)
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "http/response_decoding.h"
#include "regex/regex.h"
#include "sample_site.h"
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

// `bytes` from `charset` to GB18030 through converters opened for this call
// alone, with the same substitutions as the Text converters.
std::optional<std::string> ConvertWithFreshConverters(const std::string& bytes,
                                                      const std::string& charset) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* source = ucnv_open(charset.c_str(), &error);
  if (U_FAILURE(error)) return std::nullopt;
  ucnv_setToUCallBack(source, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &error);
  std::u16string utf16(bytes.size() + 16, u'\0');
  const int32_t units = ucnv_toUChars(source, utf16.data(), static_cast<int32_t>(utf16.size()),
                                      bytes.data(), static_cast<int32_t>(bytes.size()), &error);
  ucnv_close(source);
  utf16.resize(U_SUCCESS(error) ? static_cast<std::size_t>(units) : 0);
  std::u16string_view view(utf16);
  if (!view.empty() && view.front() == u'\uFEFF') view.remove_prefix(1);
  error = U_ZERO_ERROR;
  UConverter* target = ucnv_open("gb18030", &error);
  static const UChar kReplacement[] = {0xFFFD};
  ucnv_setSubstString(target, kReplacement, 1, &error);
  std::string out(view.size() * 4 + 16, '\0');
  error = U_ZERO_ERROR;
  const int32_t length = ucnv_fromUChars(target, out.data(), static_cast<int32_t>(out.size()),
                                         view.data(), static_cast<int32_t>(view.size()), &error);
  ucnv_close(target);
  out.resize(U_SUCCESS(error) || error == U_STRING_NOT_TERMINATED_WARNING
                 ? static_cast<std::size_t>(length)
                 : 0);
  return out;
}

// The decoding with its setup paid on every call.
std::string DecodeWithPerCallSetup(const std::string& body) {
  const std::string result = body.substr(0, body.find('\0'));
  ferrowick::regex::Regex regex;
  if (!regex.Search("<meta.+?charset=[^\\w]?([-\\w]+)", result.substr(0, 1024))) return result;
  const std::string charset = regex.SubMatchText(1, 1);
  if (charset.empty() || charset == "gbk" || charset == "gb2312") return result;
  return ConvertWithFreshConverters(body, charset).value_or(result);
}

void BM_ArticlesAgainstPerCallSetup(benchmark::State& state) {
  ferrowick::sample_site::SiteOptions options;
  options.article_bytes = 30 * 1024;
  std::vector<std::string> pages;
  for (int id = 1; id <= 20; ++id)
    pages.push_back(ferrowick::sample_site::ArticlePage(id, options));
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      for (const std::string& page : pages) benchmark::DoNotOptimize(DecodeWithPerCallSetup(page));
    }
    const double setup_seconds = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      for (const std::string& page : pages) {
        benchmark::DoNotOptimize(ferrowick::http::DecodeResponseText(page));
      }
    }
    const double decode_seconds = Seconds(start);
    state.SetIterationTime(decode_seconds);
    ours += decode_seconds;
    baseline += setup_seconds;
  }
  for (const std::string& page : pages) {
    if (ferrowick::http::DecodeResponseText(page) != DecodeWithPerCallSetup(page)) {
      state.SkipWithError("DecodeResponseText and the per-call decoding disagree");
      break;
    }
  }
  state.counters["vs_per_call_setup"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_ArticlesAgainstPerCallSetup)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
