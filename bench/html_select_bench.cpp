// Parse + one selector + inner HTML over the 82 real article pages of the
// extraction fixtures (decoded as the scrape decodes a response), one thread,
// against Scrapy's selector library on the same pages in the same run
// (python3-parsel: Selector(text).css(selector).get(), the timed loop of
// parsel_baseline.py alone, its start and file reading not counted).
//   vs_parsel: our time / parsel's time (goal: at most 1.0)
//   peak_vs_largest_page: the rise of the process's peak resident memory
//     during our loop / the largest page's bytes (goal: at most 10)
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "html/document.h"
#include "html/node_text.h"
#include "html/selector.h"
#include "http/response_decoding.h"
#include "process_memory.h"
#include "support/temp_dir.h"
#include "text/codecs.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace ferrowick;

constexpr char kSelector[] = "body";
constexpr int kRepeats = 3;

std::string Gunzip(const std::filesystem::path& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  std::string bytes;
  char buffer[65536];
  for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  gzclose(file);
  return bytes;
}

// The pages as Text, and as UTF-8 files in `folder` for the baseline.
std::vector<text::Text> LoadPages(const std::filesystem::path& folder) {
  std::vector<text::Text> pages;
  const std::filesystem::path root = FERROWICK_EXTRACTION_PAGES;
  for (const char* corpus : {"zyte", "zh"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / corpus)) {
      if (entry.path().extension() != ".gz") continue;
      text::Text page = http::DecodeResponseText(Gunzip(entry.path()));
      std::ofstream(folder / entry.path().stem(), std::ios::binary) << text::TextToUtf8(page);
      pages.push_back(std::move(page));
    }
  }
  return pages;
}

double ParselSeconds(const std::filesystem::path& folder) {
  const std::string command = std::string("/usr/bin/python3 ") + FERROWICK_PARSEL_BASELINE + " '" +
                              folder.string() + "' '" + kSelector + "' " + std::to_string(kRepeats);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = pclose(pipe);
  return read && status == 0 ? std::atof(line) : 0;
}

void BM_SelectAgainstParsel(benchmark::State& state) {
  ferrowick::testing::TempDir folder;
  const std::vector<text::Text> pages = LoadPages(folder.path());
  std::size_t largest = 0;
  for (const text::Text& page : pages) largest = std::max(largest, page.size());
  const auto selector = std::get<html::Selector>(html::Selector::Compile(kSelector));
  double ours = 0, baseline = 0;
  std::size_t peak_rise = 0;
  for (auto _ : state) {
    const double parsel = ParselSeconds(folder.path());
    if (parsel <= 0) {
      state.SkipWithError("python3-parsel did not run (scripts/install-deps.sh installs it)");
      return;
    }
    bench::ResetPeak();
    const std::size_t before = bench::StatusBytes("VmRSS");
    const auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      for (const text::Text& page : pages) {
        const html::Document document = html::Document::FromText(page);
        const std::vector<xmlNode*> matched = html::Select(document, selector);
        if (!matched.empty()) benchmark::DoNotOptimize(html::InnerHtml(matched.front()));
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::size_t peak = bench::StatusBytes("VmHWM");
    peak_rise = std::max(peak_rise, peak > before ? peak - before : 0);
    state.SetIterationTime(seconds);
    ours += seconds;
    baseline += parsel;
  }
  state.counters["pages"] = static_cast<double>(pages.size());
  state.counters["vs_parsel"] = baseline > 0 ? ours / baseline : 0;
  state.counters["peak_vs_largest_page"] =
      largest > 0 ? static_cast<double>(peak_rise) / static_cast<double>(largest) : 0;
}
BENCHMARK(BM_SelectAgainstParsel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
