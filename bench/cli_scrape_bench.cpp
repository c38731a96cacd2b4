// ferrowick-run scrape as a whole process (start-up, the scrape, its log lines
// and the rows as JSON Lines on standard output, which the benchmark reads and
// drops) against the same scrape run in-process through the in-memory window
// in the same run: 500 articles of 30 KB from the sample site, 16 threads,
// answered at once and after 20 ms; each records its articles in an empty
// history store.
//   vs_in_process: process time / in-process time (goal: at most 1.1)
//   peak_rss_mb:   the process's peak resident size: its VmHWM, read every
//                  millisecond while it runs (wait4's ru_maxrss would carry the
//                  benchmark's own peak, which a spawned child inherits)
//   rss_vs_goal:   peak_rss / (1.5 × the article bytes + 20 MB) (goal: at most 1)
// and, to tell where the difference lies:
//   no_json_vs_in_process: the same run without --json / in-process time
//   startup_ms:    ferrowick-run --help as a whole process (loading its
//                  libraries, libcurl's and libsecret's most of all)
//   end_ms:        from the process's last output line (the run's summary) to
//                  its exit: the history's log sync or merge at the end of the
//                  run, and the process's teardown
//   vs_in_process_before_end: the process up to its last output line /
//                  in-process time
// The latency bound: the same scrape without --json, 16 threads, each article
// answered after 20 ms and 50 ms, as a whole process:
//   bound_share:   the articles a second / 16 ÷ the answer time (goal: at
//                  least 0.9), start-up, the list page and the end included
//   bound_share_before_end: the same up to the process's last output line
//   bound_share_serving: over the span the site serves articles (first
//                  request in to last answer out), as scrape_https_bench
//                  measures it: start-up, the list page and the end left out
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/history_openers.h"
#include "history/history_store.h"
#include "sample_scrape_job.h"
#include "sample_site.h"
#include "scrape/scrape_job.h"
#include "support/memory_window.h"

extern char** environ;

namespace {

using ferrowick::sample_site::SampleSite;
using Clock = std::chrono::steady_clock;

constexpr int kArticles = 500;
constexpr int kThreads = 16;
constexpr double kArticleBytes = kArticles * 30.0 * 1024;

struct ProcessRun {
  double seconds = 0;
  double peak_rss_bytes = 0;
  int status = -1;
  std::size_t output_bytes = 0;
  double last_line_seconds = 0;  // when the last newline came on either pipe
};

// VmHWM of process `pid` in bytes; 0 once it has ended.
double PeakResident(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  }
  return 0;
}

// Runs ferrowick-run to its end, draining both pipes.
ProcessRun RunProgram(const std::vector<std::string>& args) {
  ProcessRun run;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> argv_text = {FERROWICK_RUN_PROGRAM};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) return run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  char buffer[1 << 16];
  // VmHWM only rises, so reading it once a millisecond loses nothing of the
  // peak; reading it at every wake-up (one for each 64 KB of rows) took the
  // reading of the pipes, and with it the writing process, behind.
  auto last_peak_read = Clock::time_point();
  while (open > 0) {
    if (const auto now = Clock::now(); now - last_peak_read >= std::chrono::milliseconds(1)) {
      run.peak_rss_bytes = std::max(run.peak_rss_bytes, PeakResident(pid));
      last_peak_read = now;
    }
    if (::poll(fds, 2, 1) < 0) break;
    for (pollfd& fd : fds) {
      if (fd.fd < 0 || fd.revents == 0) continue;
      const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
      if (got > 0) {
        run.output_bytes += static_cast<std::size_t>(got);
        if (std::memchr(buffer, '\n', static_cast<std::size_t>(got)) != nullptr) {
          run.last_line_seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
      } else {
        ::close(fd.fd);
        fd.fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The in-process run records its articles in a history store of its own, as
// ferrowick-run records them in its run directory's.
double InProcessSeconds(SampleSite& site, bool& complete) {
  ferrowick::testing::MemoryWindow window;
  ferrowick::bench::SampleScrapeJob job(site, window, kThreads, "ferrowick-cli-scrape-bench");
  job.context().open_history = ferrowick::history::ArticleHistoryIn(job.context().run_directory);
  const auto start = Clock::now();
  ferrowick::scrape::RunScrapeJob(job.context());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  complete = complete && window.RowCount(ferrowick::ui::Table::kResults) == kArticles;
  return seconds;
}

// The arguments of a `ferrowick-run scrape` of `site` into run directory
// `dir` (its link rule written there), with the rows on standard output as
// JSON when `json`.
std::vector<std::string> ScrapeArguments(const std::filesystem::path& dir, SampleSite& site,
                                         bool json) {
  const std::filesystem::path rule = dir / "link-rule.txt";
  std::ofstream(rule) << ferrowick::sample_site::kLinkRule;
  std::vector<std::string> args = {"scrape",   "--dir",     dir.string(),
                                   "--rule-file", rule.string(), "--target",
                                   site.Root() + "/news/list.html", "--prefix", site.Root(),
                                   "--threads", std::to_string(kThreads)};
  if (json) args.insert(args.end(), {"--json", "-"});
  return args;
}

// Removes the history store of run directory `dir` with its log, so that the
// next run starts a new one (the rows' files a new store does not know are
// dropped by that run's tidying).
void RemoveHistoryStore(const std::filesystem::path& dir) {
  const std::string db(ferrowick::history::kHistoryFileName);
  for (const std::string& file : {db, db + "-wal", db + "-shm"}) std::filesystem::remove(dir / file);
}

// state.range(0): milliseconds the site waits before each article answer.
void BM_RunScrapeProcess(benchmark::State& state) {
  SampleSite site(ferrowick::bench::SampleArticles(kArticles, static_cast<int>(state.range(0))));
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "ferrowick-cli-scrape-bench-run";
  std::filesystem::create_directories(dir);
  const std::vector<std::string> args = ScrapeArguments(dir, site, true);
  bool complete = true;
  // One untimed run of each first, so the site's first answers weigh on neither.
  InProcessSeconds(site, complete);
  RunProgram(args);
  std::vector<std::string> no_json_args = args;
  no_json_args.resize(args.size() - 2);
  double in_process = 0, process = 0, no_json = 0, startup = 0, peak = 0, before_end = 0;
  // Each process run starts from an empty history, as each in-process run does.
  for (auto _ : state) {
    const double inside = InProcessSeconds(site, complete);
    RemoveHistoryStore(dir);
    const ProcessRun run = RunProgram(args);
    RemoveHistoryStore(dir);
    const ProcessRun plain = RunProgram(no_json_args);
    const ProcessRun help = RunProgram({"--help"});
    complete = complete && run.status == 0 && plain.status == 0;
    state.SetIterationTime(inside + run.seconds);
    in_process += inside;
    process += run.seconds;
    before_end += run.last_line_seconds;
    no_json += plain.seconds;
    startup += help.seconds;
    peak = std::max(peak, run.peak_rss_bytes);
  }
  std::error_code ignored;  // a history thread tidying the store may still hold it
  std::filesystem::remove_all(dir, ignored);
  state.counters["seconds_in_process"] = in_process / state.iterations();
  state.counters["seconds_process"] = process / state.iterations();
  state.counters["vs_in_process"] = process / in_process;
  state.counters["no_json_vs_in_process"] = no_json / in_process;
  state.counters["startup_ms"] = startup * 1000 / state.iterations();
  state.counters["end_ms"] = (process - before_end) * 1000 / state.iterations();
  state.counters["vs_in_process_before_end"] = before_end / in_process;
  state.counters["peak_rss_mb"] = peak / (1024.0 * 1024.0);
  state.counters["rss_vs_goal"] = peak / (1.5 * kArticleBytes + 20.0 * 1024 * 1024);
  if (!complete) state.SkipWithError("a run did not fill every row");
}
// At 0 ms the site answers at once and the in-process run is short, so the
// process's fixed costs weigh most; at 20 ms an article the figure is closer to
// a real site's.
BENCHMARK(BM_RunScrapeProcess)
    ->Arg(0)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// As a scheduled ferrowick-run runs: on one run directory whose history is
// kept from run to run, so that every timed run drops the rows and the row
// texts' file of the oldest run it keeps no longer and adds its log to the
// log the runs before left; at 0 ms, with --json, against the in-process
// scrape of the same iterations (which records into an empty store):
//   vs_in_process, end_ms and vs_in_process_before_end as above.
void BM_RunScrapeProcessKeptHistory(benchmark::State& state) {
  SampleSite site(ferrowick::bench::SampleArticles(kArticles, 0));
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "ferrowick-cli-scrape-bench-kept";
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  const std::vector<std::string> args = ScrapeArguments(dir, site, true);
  bool complete = true;
  InProcessSeconds(site, complete);
  // Untimed: the store then keeps as many runs as it ever keeps.
  for (int run = 0; run < ferrowick::history::kKeptScrapeRuns; ++run) RunProgram(args);
  double in_process = 0, process = 0, before_end = 0;
  for (auto _ : state) {
    const double inside = InProcessSeconds(site, complete);
    const ProcessRun run = RunProgram(args);
    complete = complete && run.status == 0;
    state.SetIterationTime(inside + run.seconds);
    in_process += inside;
    process += run.seconds;
    before_end += run.last_line_seconds;
  }
  std::filesystem::remove_all(dir, ignored);
  state.counters["seconds_in_process"] = in_process / state.iterations();
  state.counters["seconds_process"] = process / state.iterations();
  state.counters["vs_in_process"] = process / in_process;
  state.counters["end_ms"] = (process - before_end) * 1000 / state.iterations();
  state.counters["vs_in_process_before_end"] = before_end / in_process;
  if (!complete) state.SkipWithError("a run did not fill every row");
}
BENCHMARK(BM_RunScrapeProcessKeptHistory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// state.range(0): milliseconds the site waits before each article answer.
void BM_LatencyBound(benchmark::State& state) {
  const int delay_ms = static_cast<int>(state.range(0));
  SampleSite site(ferrowick::bench::SampleArticles(kArticles, delay_ms));
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "ferrowick-cli-latency-bench-run";
  std::filesystem::create_directories(dir);
  const std::vector<std::string> args = ScrapeArguments(dir, site, false);
  RemoveHistoryStore(dir);
  RunProgram(args);  // untimed, so the site's first answers weigh on no figure
  const double bound_per_second = kThreads / (delay_ms / 1000.0);
  double whole = 0, before_end = 0, serving = 0;
  bool complete = true;
  for (auto _ : state) {
    RemoveHistoryStore(dir);
    site.ResetArticleSpan();
    const ProcessRun run = RunProgram(args);
    complete = complete && run.status == 0;
    state.SetIterationTime(run.seconds);
    whole += run.seconds;
    before_end += run.last_line_seconds;
    serving += site.ArticleSpanMs() / 1000.0;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  const double n = static_cast<double>(state.iterations());
  state.counters["seconds"] = whole / n;
  state.counters["serving_seconds"] = serving / n;
  state.counters["end_ms"] = (whole - before_end) * 1000 / n;
  state.counters["bound_share"] = (kArticles / (whole / n)) / bound_per_second;
  state.counters["bound_share_before_end"] = (kArticles / (before_end / n)) / bound_per_second;
  state.counters["bound_share_serving"] = (kArticles / (serving / n)) / bound_per_second;
  if (!complete) state.SkipWithError("a run did not end well");
}
BENCHMARK(BM_LatencyBound)
    ->Arg(20)
    ->Arg(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
