// AppendLog from two worker threads into the real window on the offscreen
// platform: 100,000 lines against 10,000 lines in the same run, each into a
// fresh window. Each append is carried whole to the window's thread, so the
// time per line must not grow with the log.
//   growth: time for 100,000 lines / time for 10,000 lines (goal: at most 12)
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/qt_window.h"
#include "qt_bench_main.h"
#include "ui/log.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 2;

// Seconds for `lines` AppendLog calls shared by two workers, while this
// (the window's) thread serves the window.
double AppendSeconds(int lines) {
  ferrowick::app::MainWindow window;
  ferrowick::app::QtWindow log(window);
  window.show();
  QCoreApplication::processEvents();
  std::atomic<int> finished = 0;
  auto start = Clock::now();
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = w; i < lines; i += kWorkers) {
        ferrowick::ui::AppendLog(log, "worker " + std::to_string(w) + " line " + std::to_string(i));
      }
      ++finished;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
  }
  while (finished < kWorkers) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The text still queued goes into the box before the clock stops.
  QCoreApplication::processEvents();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& worker : workers) worker.join();
  if (window.Log()->blockCount() != lines + 1) return -1;
  return seconds;
}

void BM_AppendLogGrowth(benchmark::State& state) {
  double small = 0;
  double large = 0;
  for (auto _ : state) {
    small = AppendSeconds(10'000);
    large = AppendSeconds(100'000);
  }
  if (small <= 0 || large <= 0) {
    state.SkipWithError("lines are missing from the log box");
    return;
  }
  state.counters["small_s"] = small;
  state.counters["large_s"] = large;
  state.counters["us_per_line_large"] = large / 100'000 * 1e6;
  state.counters["growth"] = large / small;
  if (large / small > 12) state.SkipWithError("100,000 lines took more than 12 times 10,000 lines");
}
BENCHMARK(BM_AppendLogGrowth)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return ferrowick::bench::RunWindowBenchmarks(argc, argv); }
