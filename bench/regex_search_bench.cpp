// Search of a typical link rule over a 2 MB joined list page, the conversion
// of the Text subject included, against raw PCRE2 JIT matching of the same
// pattern over the same subject already in UTF-8, in the same run.
//   vs_pcre2: Search time / raw PCRE2 JIT time (goal: at most 1.5)
// And the share of that time the subject conversion alone takes, against the
// same raw matching and against a plain copy of the subject:
//   conversion_vs_pcre2, conversion_vs_copy
#include <benchmark/benchmark.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <chrono>
#include <memory>
#include <string>

#include "regex/regex.h"
#include "regex/utf8_form.h"
#include "text/codecs.h"

namespace {

using Clock = std::chrono::steady_clock;
using ferrowick::text::Text;

constexpr char kLinkRule[] = "<a href=\"(/a/\\d+\\.html)\"";

// About 2 MB of list pages: one link a line with a Chinese title between
// other markup, about a fifth of the bytes Chinese.
Text JoinedListPages() {
  const Text title = ferrowick::text::Utf8ToText("中文标题：新闻资讯第");
  const Text tail = ferrowick::text::Utf8ToText("篇");
  Text page;
  for (int id = 1; page.size() < 2 * 1024 * 1024; ++id) {
    page += "<li><a href=\"/a/" + std::to_string(id) + ".html\" target=\"_blank\">" + title +
            std::to_string(id) + tail + "</a><span class=\"date\">2026-12-01</span></li>\n";
  }
  return page;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The baseline: the link rule compiled and JIT-compiled by plain PCRE2 calls,
// matched over UTF-8 with an unbounded match context. PCRE2's own objects,
// owned here rather than through the Regex object's handles.
class RawPcre2 {
 public:
  explicit RawPcre2(const char* pattern) {
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                              PCRE2_UTF | PCRE2_CASELESS | PCRE2_MULTILINE, &error, &error_offset,
                              nullptr));
    pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);
    data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    context_.reset(pcre2_match_context_create(nullptr));
  }

  // Every match, as a global search walks them.
  int Matches(const std::string& utf8) const {
    int count = 0;
    PCRE2_SIZE offset = 0;
    while (offset <= utf8.size()) {
      const int rc =
          pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), offset,
                      PCRE2_NO_UTF_CHECK, data_.get(), context_.get());
      if (rc < 0) break;
      ++count;
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
      offset = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    return count;
  }

 private:
  template <class T, void (*Free)(T*)>
  struct Deleter {
    void operator()(T* object) const { Free(object); }
  };
  std::unique_ptr<pcre2_code, Deleter<pcre2_code, pcre2_code_free>> code_;
  std::unique_ptr<pcre2_match_data, Deleter<pcre2_match_data, pcre2_match_data_free>> data_;
  std::unique_ptr<pcre2_match_context, Deleter<pcre2_match_context, pcre2_match_context_free>>
      context_;
};

void BM_SearchAgainstRawPcre2(benchmark::State& state) {
  const Text page = JoinedListPages();
  const std::string utf8 = ferrowick::text::TextToUtf8(page);
  const RawPcre2 raw(kLinkRule);
  double ours = 0, baseline = 0;
  int raw_count = 0, count = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    raw_count = raw.Matches(utf8);
    const double raw_seconds = Seconds(start);
    start = Clock::now();
    ferrowick::regex::Regex regex;
    regex.Search(kLinkRule, page);
    count = regex.MatchCount();
    const double search_seconds = Seconds(start);
    state.SetIterationTime(search_seconds);
    ours += search_seconds;
    baseline += raw_seconds;
  }
  if (count != raw_count || count == 0) state.SkipWithError("Search and raw PCRE2 disagree");
  state.counters["vs_pcre2"] = baseline > 0 ? ours / baseline : 0;
  state.counters["matches"] = count;
}
BENCHMARK(BM_SearchAgainstRawPcre2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SubjectConversion(benchmark::State& state) {
  const Text page = JoinedListPages();
  const std::string utf8 = ferrowick::text::TextToUtf8(page);
  const RawPcre2 raw(kLinkRule);
  double conversion = 0, matching = 0, copying = 0;
  bool same = true;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(raw.Matches(utf8));
    matching += Seconds(start);
    start = Clock::now();
    const Text copy(page);
    benchmark::DoNotOptimize(copy.data());
    copying += Seconds(start);
    start = Clock::now();
    const ferrowick::regex::Utf8Form subject(page);
    benchmark::DoNotOptimize(subject.utf8().data());
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    conversion += seconds;
    same = same && subject.utf8() == utf8;
  }
  if (!same) state.SkipWithError("conversion differs from ICU's");
  state.counters["conversion_vs_pcre2"] = matching > 0 ? conversion / matching : 0;
  state.counters["conversion_vs_copy"] = copying > 0 ? conversion / copying : 0;
}
BENCHMARK(BM_SubjectConversion)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
