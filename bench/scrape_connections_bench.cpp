// Kept connections against a connection per request: whole scrape runs (the
// job, its pool and the Scrape task) of 500 articles of 30 KB from the sample
// site at the latency of a real one, and the scrape at loopback speed against
// a bare libcurl loop that keeps its handle, timed in the same run.
//   delay 50 ms per article and 50 ms on each new connection, 16 threads,
//   over http and over https:
//     kept_speedup = time(a connection per request) / time(kept connections)
//                    (goal: at least 1.7)
//   no delay, http, one thread:
//     vs_curl_kept = scrape time / the libcurl loop's time (goal: at most 1.2)
//     fetch_vs_curl_kept = the same 500 pages through the Web request alone
//                          over a kept handle / the libcurl loop: the share
//                          of the scrape's cost that is the download itself
//     vs_curl_kept_decoding = scrape time / the libcurl loop that also decodes
//                             each body as the Web request does
//     decoding_vs_curl_kept = that loop / the plain loop: the charset
//                             decoding's own share
//     scrape_cpu_ms, fetch_cpu_ms, curl_cpu_ms = the processor time of the
//         thread that runs the scrape / the Web request loop / the plain loop,
//         per run: what the thread computes, against the wall time that also
//         holds its waits for the site
//     scrape_page_faults = the minor page faults of the scrape's thread per
//                          run (the rows it keeps are new memory)
//     vs_curl_kept_keeping = scrape time / the libcurl loop that also keeps
//                            each page's bytes until the loop ends, started
//                            like the scrape on a trimmed heap: the scrape's
//                            cost beside what keeping 15 MB of results costs
//                            any program
//     keeping_vs_curl_kept = that loop / the plain loop: the cost of keeping
//     keeping_page_faults = the minor page faults of that loop per run
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "account/rule_form.h"
#include "http/response_decoding.h"
#include "http/transport.h"
#include "sample_scrape_job.h"
#include "sample_site.h"
#include "scrape/fetch.h"
#include "scrape/scrape_job.h"
#include "scrape/scrape_task.h"
#include "support/memory_window.h"

namespace {

using ferrowick::sample_site::SampleSite;
using ferrowick::sample_site::SiteOptions;
using Clock = std::chrono::steady_clock;

constexpr int kArticles = 500;
constexpr int kThreads = 16;
constexpr int kLatencyMs = 50;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The calling thread's minor page faults so far.
double ThreadPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_minflt);
}

// The calling thread's processor time so far (user and system), in seconds;
// Linux derives both from the thread's exact run time.
double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Seconds of one whole run through the job; `complete` turns false when a
// row stayed empty.
double RunSeconds(SampleSite& site, bool keep_connections, bool& complete) {
  ferrowick::testing::MemoryWindow window;
  ferrowick::bench::SampleScrapeJob job(site, window, kThreads,
                                        "ferrowick-scrape-connections-bench");
  job.context().keep_connections = keep_connections;
  const auto start = Clock::now();
  ferrowick::scrape::RunScrapeJob(job.context());
  const double seconds = Seconds(start);
  complete = complete && window.RowCount(ferrowick::ui::Table::kResults) == kArticles &&
             !window.Cell(ferrowick::ui::Table::kResults, kArticles - 1, 1).empty();
  return seconds;
}

// range(0): 1 for https, 0 for http.
void BM_KeptAgainstFreshConnections(benchmark::State& state) {
  SiteOptions options = ferrowick::bench::SampleArticles(kArticles, kLatencyMs);
  options.connect_delay_ms = kLatencyMs;
  options.tls = state.range(0) == 1;
  SampleSite site(options);
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  ferrowick::http::transport::SetTrustedCertificates(site.CertificateFile());
  bool complete = true;
  double fresh = 0, kept = 0;
  int kept_connections = 0;
  for (auto _ : state) {
    const double fresh_now = RunSeconds(site, false, complete);
    const int before = site.Connections();
    const double kept_now = RunSeconds(site, true, complete);
    kept_connections = site.Connections() - before;
    state.SetIterationTime(fresh_now + kept_now);
    fresh += fresh_now;
    kept += kept_now;
  }
  ferrowick::http::transport::SetTrustedCertificates("");
  const double runs = static_cast<double>(state.iterations());
  state.counters["seconds_fresh"] = fresh / runs;
  state.counters["seconds_kept"] = kept / runs;
  state.counters["kept_speedup"] = fresh / kept;
  state.counters["kept_connections"] = kept_connections;
  state.SetLabel(options.tls ? "https" : "http");
  if (!complete) state.SkipWithError("a run did not fill every row");
}
BENCHMARK(BM_KeptAgainstFreshConnections)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

std::size_t Collect(char*, std::size_t size, std::size_t count, void* total) {
  *static_cast<std::size_t*>(total) += size * count;
  return size * count;
}

// The 500 pages one after another through one libcurl easy handle, which
// keeps its connection. Returns the bytes received.
std::size_t KeptCurlLoop(const std::string& root) {
  std::size_t total = 0;
  CURL* handle = curl_easy_init();
  for (int id = 1; id <= kArticles; ++id) {
    const std::string url = root + ferrowick::sample_site::ArticlePath(id);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &total);
    curl_easy_perform(handle);
  }
  curl_easy_cleanup(handle);
  return total;
}

std::size_t Keep(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// The same loop, each body also decoded to Text as the Web request decodes
// it: what the download of a page costs at the least.
std::size_t KeptCurlLoopDecoding(const std::string& root) {
  std::size_t total = 0;
  CURL* handle = curl_easy_init();
  std::string body;
  for (int id = 1; id <= kArticles; ++id) {
    const std::string url = root + ferrowick::sample_site::ArticlePath(id);
    body.clear();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Keep);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(handle);
    total += ferrowick::http::DecodeResponseText(body).size();
  }
  curl_easy_cleanup(handle);
  return total;
}

// The plain loop, each page's bytes kept in a string of its own until the
// loop ends, as a program that keeps its results must: the memory the
// scrape's rows take, without the scrape's work. Returns the bytes kept.
std::size_t KeptCurlLoopKeeping(const std::string& root) {
  std::vector<std::string> pages;
  pages.reserve(kArticles);
  CURL* handle = curl_easy_init();
  for (int id = 1; id <= kArticles; ++id) {
    const std::string url = root + ferrowick::sample_site::ArticlePath(id);
    std::string& body = pages.emplace_back();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Keep);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(handle);
  }
  curl_easy_cleanup(handle);
  std::size_t total = 0;
  for (const std::string& page : pages) total += page.size();
  return total;
}

void BM_KeptScrapeAgainstKeptCurlLoop(benchmark::State& state) {
  SampleSite site(ferrowick::bench::SampleArticles(kArticles, 0));
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  const std::filesystem::path run_dir =
      std::filesystem::temp_directory_path() / "ferrowick-scrape-connections-bench";
  std::filesystem::create_directories(run_dir);
  double curl_total = 0, scrape_total = 0, fetch_total = 0, decoding_total = 0;
  double curl_cpu = 0, scrape_cpu = 0, fetch_cpu = 0, scrape_faults = 0;
  double keeping_total = 0, keeping_faults = 0;
  bool complete = true;
  for (auto _ : state) {
    auto start = Clock::now();
    double cpu_start = ThreadCpuSeconds();
    benchmark::DoNotOptimize(KeptCurlLoop(site.Root()));
    curl_total += Seconds(start);
    curl_cpu += ThreadCpuSeconds() - cpu_start;

    start = Clock::now();
    benchmark::DoNotOptimize(KeptCurlLoopDecoding(site.Root()));
    decoding_total += Seconds(start);

    // Like the scrape, the keeping loop starts on a heap handed back to the
    // system, so the pages it keeps are new memory.
    malloc_trim(0);
    start = Clock::now();
    double faults_start = ThreadPageFaults();
    benchmark::DoNotOptimize(KeptCurlLoopKeeping(site.Root()));
    keeping_total += Seconds(start);
    keeping_faults += ThreadPageFaults() - faults_start;

    start = Clock::now();
    cpu_start = ThreadCpuSeconds();
    {
      ferrowick::scrape::DownloadConnections connections;
      for (int id = 1; id <= kArticles; ++id) {
        benchmark::DoNotOptimize(ferrowick::scrape::FetchPage(
            site.Root() + ferrowick::sample_site::ArticlePath(id), {}, &connections));
      }
    }
    fetch_total += Seconds(start);
    fetch_cpu += ThreadCpuSeconds() - cpu_start;

    ferrowick::testing::MemoryWindow window;
    window.SetFieldText(ferrowick::ui::kFieldTarget, site.Root() + "/news/list.html");
    window.SetFieldText(ferrowick::ui::kFieldLinkPrefix, site.Root());
    ferrowick::scrape::SharedText rule(ferrowick::sample_site::kLinkRule);
    ferrowick::scrape::ScrapeContext context;
    context.window = &window;
    context.run_directory = run_dir;
    context.take_rules = ferrowick::account::WindowRules(window, rule);
    start = Clock::now();
    cpu_start = ThreadCpuSeconds();
    faults_start = ThreadPageFaults();
    ferrowick::scrape::RunScrapeTask(context);
    const double scrape_seconds = Seconds(start);
    scrape_cpu += ThreadCpuSeconds() - cpu_start;
    scrape_faults += ThreadPageFaults() - faults_start;
    state.SetIterationTime(scrape_seconds);
    scrape_total += scrape_seconds;
    complete = complete && window.RowCount(ferrowick::ui::Table::kResults) == kArticles;
  }
  state.counters["vs_curl_kept"] = curl_total > 0 ? scrape_total / curl_total : 0;
  state.counters["fetch_vs_curl_kept"] = curl_total > 0 ? fetch_total / curl_total : 0;
  state.counters["vs_curl_kept_decoding"] = decoding_total > 0 ? scrape_total / decoding_total : 0;
  state.counters["decoding_vs_curl_kept"] = curl_total > 0 ? decoding_total / curl_total : 0;
  state.counters["vs_curl_kept_keeping"] = keeping_total > 0 ? scrape_total / keeping_total : 0;
  state.counters["keeping_vs_curl_kept"] = curl_total > 0 ? keeping_total / curl_total : 0;
  const double runs = static_cast<double>(state.iterations());
  state.counters["scrape_cpu_ms"] = 1000 * scrape_cpu / runs;
  state.counters["curl_cpu_ms"] = 1000 * curl_cpu / runs;
  state.counters["fetch_cpu_ms"] = 1000 * fetch_cpu / runs;
  state.counters["scrape_page_faults"] = scrape_faults / runs;
  state.counters["keeping_page_faults"] = keeping_faults / runs;
  std::filesystem::remove_all(run_dir);
  if (!complete) state.SkipWithError("the scrape did not fill every row");
}
BENCHMARK(BM_KeptScrapeAgainstKeptCurlLoop)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
