// Whole scrape runs and table fills through the real window on the offscreen
// platform, each against the same work through the in-memory window, timed in
// the same run. The window is shown with the Results page up, so every row
// that arrives is laid out and painted as an operator would see it.
//   500 articles of 30 KB, 16 threads, 20 ms per article:
//     ratio_20ms = time(real window) / time(memory window)  (goal: at most 1.2)
//   the same with no delay:
//     ratio_0ms  = time(real window) / time(memory window)  (goal: at most 1.3)
//   20,000 Link rows and 20,000 Results rows, one worker per table:
//     ratio_rows = time(real window) / time(memory window)  (goal: at most 2)
// Each real-window run also counts max_late_ms: how much later than due a
// 100 ms timer on the window's thread fired, at worst (goal: at most 50).
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/qt_window.h"
#include "qt_bench_main.h"
#include "sample_scrape_job.h"
#include "sample_site.h"
#include "scrape/scrape_job.h"
#include "support/memory_window.h"

namespace {

using ferrowick::sample_site::SampleSite;
using ferrowick::ui::Table;
using Clock = std::chrono::steady_clock;

constexpr int kArticles = 500;
constexpr int kThreads = 16;
constexpr int kRows = 20'000;

// Notes how late a 100 ms timer on the window's thread fires while it runs.
class LatenessProbe {
 public:
  LatenessProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      const double late = std::chrono::duration<double, std::milli>(now - last_).count() - 100;
      max_late_ms_ = std::max(max_late_ms_, late);
      last_ = now;
    });
    last_ = Clock::now();
    timer_.start();
  }
  double max_late_ms() const { return max_late_ms_; }

 private:
  QTimer timer_;
  Clock::time_point last_;
  double max_late_ms_ = 0;
};

// Runs `work` on `workers` new threads while this (the window's) thread
// serves the window's events, and joins them; each worker wakes the loop as it
// ends. The events still queued then run before this returns.
void ServeWhile(int workers, const std::function<void(int)>& work) {
  std::atomic<int> finished = 0;
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      work(w);
      ++finished;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
  }
  while (finished < workers) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
  for (auto& thread : threads) thread.join();
}

// One whole scrape run on a job thread of its own, as the start button starts
// it, with this thread serving the window meanwhile.
double ScrapeSeconds(SampleSite& site, ferrowick::ui::Window& window, bool& complete) {
  ferrowick::bench::SampleScrapeJob job(site, window, kThreads, "ferrowick-window-scrape-bench");
  const auto start = Clock::now();
  ServeWhile(1, [&](int) { ferrowick::scrape::RunScrapeJob(job.context()); });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  complete = complete && window.RowCount(Table::kResults) == kArticles &&
             window.Cell(Table::kResults, kArticles - 1, 0) == std::to_string(kArticles) &&
             !window.Cell(Table::kResults, kArticles - 1, 2).empty();
  return seconds;
}

// A Results content of six lines, about 1 KB.
std::string SixLines(int row) {
  std::string content;
  for (int line = 0; line < 6; ++line) {
    content += "<p>row " + std::to_string(row) + " line " + std::to_string(line) + " ";
    content.append(150, 'x');
    content += "</p>\r\n";
  }
  return content;
}

// kRows Link rows and kRows Results rows, filled as the Scrape task fills
// them: one worker per table, each row appended, its cells set and scrolled to.
double RowsSeconds(ferrowick::ui::Window& window, bool& complete) {
  const auto start = Clock::now();
  ServeWhile(2, [&](int worker) {
    for (int i = 0; i < kRows; ++i) {
      if (worker == 0) {
        const int row = window.AppendRow(Table::kLinks);
        window.SetCell(Table::kLinks, row, 0, std::to_string(i + 1));
        window.SetCell(Table::kLinks, row, 1,
                       window.FieldText(ferrowick::ui::kFieldLinkPrefix) + "/news/article-" +
                           std::to_string(i + 1) + ".html");
        window.ScrollToRow(Table::kLinks, row);
      } else {
        const int row = window.AppendRow(Table::kResults);
        window.SetCell(Table::kResults, row, 0, std::to_string(i + 1));
        window.SetCell(Table::kResults, row, 1, "title " + std::to_string(i + 1));
        window.SetCell(Table::kResults, row, 2, SixLines(i));
        window.ScrollToRow(Table::kResults, row);
      }
    }
  });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (Table table : {Table::kLinks, Table::kResults}) {
    complete = complete && window.RowCount(table) == kRows &&
               window.Cell(table, kRows - 1, 0) == std::to_string(kRows);
  }
  complete = complete && window.Cell(Table::kResults, kRows - 1, 2) == SixLines(kRows - 1);
  return seconds;
}

// The real window, shown, with its core interface and a lateness probe.
struct RealWindow {
  ferrowick::app::MainWindow window;
  ferrowick::app::QtWindow core{window};
  RealWindow() {
    window.show();
    QCoreApplication::processEvents();
  }
};

void ScrapeRatio(benchmark::State& state, int delay_ms, double goal) {
  SampleSite site(ferrowick::bench::SampleArticles(kArticles, delay_ms));
  if (!site.Start(0)) return state.SkipWithError("cannot start the sample site");
  bool complete = true;
  {
    // One untimed run first, so the site's first answers and the process's
    // first allocations are paid by neither of the two timed runs.
    ferrowick::testing::MemoryWindow window;
    ScrapeSeconds(site, window, complete);
  }
  double memory = 0, real = 0, late = 0;
  for (auto _ : state) {
    {
      ferrowick::testing::MemoryWindow window;
      memory = ScrapeSeconds(site, window, complete);
    }
    {
      RealWindow window;
      LatenessProbe probe;
      real = ScrapeSeconds(site, window.core, complete);
      late = probe.max_late_ms();
    }
    state.SetIterationTime(memory + real);
  }
  if (!complete) return state.SkipWithError("a run did not fill every row");
  state.counters["memory_s"] = memory;
  state.counters["window_s"] = real;
  state.counters[delay_ms == 0 ? "ratio_0ms" : "ratio_20ms"] = real / memory;
  state.counters["max_late_ms"] = late;
  if (real / memory > goal || late > 50) state.SetLabel("over the goal");
}

void BM_WindowScrapeDelayed(benchmark::State& state) { ScrapeRatio(state, 20, 1.2); }
BENCHMARK(BM_WindowScrapeDelayed)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_WindowScrapeImmediate(benchmark::State& state) { ScrapeRatio(state, 0, 1.3); }
BENCHMARK(BM_WindowScrapeImmediate)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_WindowRows(benchmark::State& state) {
  bool complete = true;
  double memory = 0, real = 0, late = 0;
  for (auto _ : state) {
    {
      ferrowick::testing::MemoryWindow window;
      memory = RowsSeconds(window, complete);
    }
    {
      RealWindow window;
      LatenessProbe probe;
      real = RowsSeconds(window.core, complete);
      late = probe.max_late_ms();
    }
    state.SetIterationTime(memory + real);
  }
  if (!complete) return state.SkipWithError("rows are missing or wrong");
  state.counters["memory_s"] = memory;
  state.counters["window_s"] = real;
  state.counters["ratio_rows"] = real / memory;
  state.counters["max_late_ms"] = late;
  if (real / memory > 2 || late > 50) state.SetLabel("over the goal");
}
BENCHMARK(BM_WindowRows)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return ferrowick::bench::RunWindowBenchmarks(argc, argv); }
