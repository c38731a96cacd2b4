// The extraction over the real article pages of the extraction fixtures (the
// English news pages and the Chinese portal pages), one thread:
//   pages_per_second: pages decoded, parsed and extracted a second;
//   vs_readability: that rate / readability-lxml's (Document(html).summary(),
//     Debian python3-readability, measured over the same pages in the same run
//     by extract_readability_baseline.py); the goal is at least 10;
//   peak_mem_ratio: the most the resident size grew while the largest page
//     was extracted / that page's bytes; the goal is at most 10.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "extract/article_extractor.h"
#include "http/page_utf8.h"
#include "process_memory.h"

namespace {

struct Page {
  std::string path;
  std::string bytes;
};

std::string Gunzip(const std::string& path) {
  std::string out;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  char buffer[1 << 16];
  for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  gzclose(file);
  return out;
}

const std::vector<Page>& Pages() {
  static const std::vector<Page> pages = [] {
    std::vector<Page> out;
    const std::filesystem::path root = FERROWICK_EXTRACTION_PAGES;
    for (const char* set : {"zyte", "zh"}) {
      if (!std::filesystem::exists(root / set)) continue;
      std::vector<std::string> files;
      for (const auto& entry : std::filesystem::directory_iterator(root / set))
        if (entry.path().string().ends_with(".html.gz")) files.push_back(entry.path().string());
      std::sort(files.begin(), files.end());
      for (const std::string& file : files) out.push_back({file, Gunzip(file)});
    }
    return out;
  }();
  return pages;
}

double ReadabilityPagesPerSecond() {
  static const double rate = [] {
    std::string command = "/usr/bin/python3 " FERROWICK_BASELINE_SCRIPT " 3";
    for (const Page& page : Pages()) command += " '" + page.path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0.0;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return read ? std::atof(line) : 0.0;
  }();
  return rate;
}

// The resident size's growth while the largest page is extracted, against its
// bytes; measured first, on a heap trimmed of what the loading left.
void BM_ExtractPeakMemory(benchmark::State& state) {
  const std::vector<Page>& pages = Pages();
  if (pages.empty()) {
    state.SkipWithError("no extraction fixtures");
    return;
  }
  const Page& largest = *std::max_element(
      pages.begin(), pages.end(),
      [](const Page& a, const Page& b) { return a.bytes.size() < b.bytes.size(); });
  double ratio = 0;
  for (auto _ : state) {
    const std::string utf8 = ferrowick::http::DecodePageUtf8(largest.bytes);
    malloc_trim(0);
    ferrowick::bench::ResetPeak();
    const std::size_t before = ferrowick::bench::StatusBytes("VmRSS");
    benchmark::DoNotOptimize(ferrowick::extract::ExtractArticle(utf8, ""));
    const std::size_t peak = ferrowick::bench::StatusBytes("VmHWM");
    ratio = static_cast<double>(peak > before ? peak - before : 0) / largest.bytes.size();
  }
  state.counters["peak_mem_ratio"] = ratio;
  state.counters["largest_page_bytes"] = static_cast<double>(largest.bytes.size());
}
BENCHMARK(BM_ExtractPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ExtractPages(benchmark::State& state) {
  const std::vector<Page>& pages = Pages();
  if (pages.empty()) {
    state.SkipWithError("no extraction fixtures at " FERROWICK_EXTRACTION_PAGES);
    return;
  }
  std::size_t characters = 0;
  for (auto _ : state) {
    for (const Page& page : pages) {
      const auto article =
          ferrowick::extract::ExtractArticle(ferrowick::http::DecodePageUtf8(page.bytes), "");
      characters += article.content.size();
      benchmark::DoNotOptimize(article);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pages.size()));
  state.counters["pages_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * pages.size()), benchmark::Counter::kIsRate);
  state.counters["content_bytes"] = static_cast<double>(characters / state.iterations());
}
BENCHMARK(BM_ExtractPages)->Unit(benchmark::kMillisecond);

// The same rate against the baseline's, both on this machine now.
void BM_ExtractPagesVsReadability(benchmark::State& state) {
  const std::vector<Page>& pages = Pages();
  if (pages.empty()) {
    state.SkipWithError("no extraction fixtures");
    return;
  }
  double ours = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const Page& page : pages)
      benchmark::DoNotOptimize(
          ferrowick::extract::ExtractArticle(ferrowick::http::DecodePageUtf8(page.bytes), ""));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    ours = std::max(ours, pages.size() / seconds);
  }
  const double baseline = ReadabilityPagesPerSecond();
  state.counters["pages_per_second"] = ours;
  state.counters["readability_pages_per_second"] = baseline;
  state.counters["vs_readability"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_ExtractPagesVsReadability)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
