// Article downloads over https: whole scrape runs (the job, its pool and the
// Scrape task) of 500 articles of 30 KB from the sample site over TLS, its
// certificate trusted beside the system's bundle (证书文件), so every
// connection's store holds the whole bundle as on a real site.
//   no delay: speedup_16 = time(1) / time(16) (goal: at least 3) and
//             cpu_16_1 = CPU seconds(16) / CPU seconds(1) (goal: at most 1),
//             each with one certificate store per run and, for comparison,
//             with each connection reading the bundle itself (_own_store).
//             The CPU seconds are the whole process's, the site's serving
//             included (the same work in both runs).
//   20 ms and 50 ms per article at 16 threads: bound_share = the articles a
//             second against the latency bound, 16 ÷ the time of one answer
//             (goal: at least 0.9), over the span the site serves articles
//             (first request in to last answer out); bound_share_whole_run
//             over the whole job, its start and its end's 500 ms poll included.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>

#include "http/transport.h"
#include "sample_scrape_job.h"
#include "sample_site.h"
#include "scrape/rule_table.h"
#include "scrape/scrape_job.h"
#include "support/memory_window.h"

namespace {

using ferrowick::sample_site::SampleSite;
using Clock = std::chrono::steady_clock;

constexpr int kArticles = 500;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct RunFigures {
  double seconds = 0;
  double cpu_seconds = 0;
};

// The system's bundle with the site's certificate at its end, written once:
// what every connection reads for itself when the run shares no store.
std::string CombinedBundle(const SampleSite& site) {
  const std::string file = site.CertificateFile() + ".bundle.pem";
  std::ofstream out(file, std::ios::binary);
  for (const std::string& part :
       {std::string("/etc/ssl/certs/ca-certificates.crt"), site.CertificateFile()}) {
    std::ifstream in(part, std::ios::binary);
    out << in.rdbuf() << "\n";
  }
  return file;
}

RunFigures Run(SampleSite& site, int threads, bool shared_trust, bool& complete) {
  ferrowick::testing::MemoryWindow window;
  ferrowick::bench::SampleScrapeJob job(site, window, threads, "ferrowick-scrape-https-bench");
  window.SetFieldText(ferrowick::scrape::RuleOf(&ferrowick::scrape::Rules::ca_file).form_name,
                      site.CertificateFile());
  job.context().download_environment.shared_trust = shared_trust;
  // Without a shared store the connections read one file, as libcurl does.
  ferrowick::http::transport::SetTrustedCertificates(shared_trust ? "" : CombinedBundle(site));
  const double cpu = CpuSeconds();
  const auto start = Clock::now();
  ferrowick::scrape::RunScrapeJob(job.context());
  RunFigures figures;
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.cpu_seconds = CpuSeconds() - cpu;
  complete = complete && window.RowCount(ferrowick::ui::Table::kResults) == kArticles;
  ferrowick::http::transport::SetTrustedCertificates("");
  return figures;
}

ferrowick::sample_site::SiteOptions TlsArticles(int delay_ms) {
  ferrowick::sample_site::SiteOptions options =
      ferrowick::bench::SampleArticles(kArticles, delay_ms);
  options.tls = true;
  return options;
}

void BM_HttpsImmediate(benchmark::State& state) {
  ferrowick::http::transport::SetTrustedCertificates("");  // the system's bundle
  SampleSite site(TlsArticles(0));
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  bool complete = true;
  for (auto _ : state) {
    const RunFigures one = Run(site, 1, true, complete);
    const RunFigures sixteen = Run(site, 16, true, complete);
    const RunFigures one_own = Run(site, 1, false, complete);
    const RunFigures sixteen_own = Run(site, 16, false, complete);
    state.SetIterationTime(one.seconds + sixteen.seconds + one_own.seconds + sixteen_own.seconds);
    state.counters["seconds_1"] = one.seconds;
    state.counters["seconds_16"] = sixteen.seconds;
    state.counters["cpu_1"] = one.cpu_seconds;
    state.counters["cpu_16"] = sixteen.cpu_seconds;
    state.counters["speedup_16"] = one.seconds / sixteen.seconds;
    state.counters["cpu_16_1"] = sixteen.cpu_seconds / one.cpu_seconds;
    state.counters["speedup_16_own_store"] = one_own.seconds / sixteen_own.seconds;
    state.counters["cpu_16_1_own_store"] = sixteen_own.cpu_seconds / one_own.cpu_seconds;
  }
  if (!complete) state.SkipWithError("a run did not fill every row");
}
BENCHMARK(BM_HttpsImmediate)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_HttpsDelayed(benchmark::State& state) {
  ferrowick::http::transport::SetTrustedCertificates("");
  const int delay_ms = static_cast<int>(state.range(0));
  constexpr int kThreads = 16;
  SampleSite site(TlsArticles(delay_ms));
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  bool complete = true;
  for (auto _ : state) {
    site.ResetArticleSpan();
    const RunFigures run = Run(site, kThreads, true, complete);
    const double span = site.ArticleSpanMs() / 1000.0;
    state.SetIterationTime(run.seconds);
    const double bound_per_second = kThreads / (delay_ms / 1000.0);
    state.counters["seconds"] = run.seconds;
    state.counters["serving_seconds"] = span;
    state.counters["most_in_flight"] = site.MaxArticlesInFlight();
    state.counters["bound_share"] = (kArticles / span) / bound_per_second;
    state.counters["bound_share_whole_run"] = (kArticles / run.seconds) / bound_per_second;
  }
  if (!complete) state.SkipWithError("a run did not fill every row");
}
BENCHMARK(BM_HttpsDelayed)
    ->Arg(20)
    ->Arg(50)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
