// The Thread pool against a plain queue written here (a mutex, a condition
// variable and four std::threads): the time for 100,000 empty tasks, and the
// median latency from queuing a task to its start on an idle pool. Each
// figure is reported as a ratio to the baseline measured in the same run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "threads/thread_pool.h"

namespace {

using Clock = std::chrono::steady_clock;
using Task = std::function<void(int32_t, int32_t)>;

constexpr int kTasks = 100000;
constexpr int kWorkers = 4;
constexpr int kLatencySamples = 2000;

// The baseline: tasks in a deque under a mutex, workers woken by a condition
// variable, each push notifying one of them.
class PlainQueuePool {
 public:
  PlainQueuePool() {
    for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~PlainQueuePool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  void Queue(Task task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
  }

 private:
  void Work() {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task(0, 0);
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

struct PoolUnderTest {
  PoolUnderTest() { pool.Create(kWorkers, kWorkers); }
  ~PoolUnderTest() { pool.Close(ferrowick::threads::CloseMode::kRunAndWait); }
  void Queue(Task task) { pool.QueueTask(std::move(task)); }
  ferrowick::threads::ThreadPool pool;
};

template <typename Pool>
void EmptyTasks(benchmark::State& state) {
  Pool pool;
  for (auto _ : state) {
    std::atomic<int> done{0};
    std::binary_semaphore all_done{0};
    for (int i = 0; i < kTasks; ++i) {
      pool.Queue([&](int32_t, int32_t) {
        if (done.fetch_add(1, std::memory_order_relaxed) + 1 == kTasks) all_done.release();
      });
    }
    all_done.acquire();
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}

template <typename Pool>
void QueueToStartLatency(benchmark::State& state) {
  Pool pool;
  std::vector<double> samples;
  for (auto _ : state) {
    samples.clear();
    for (int i = 0; i < kLatencySamples; ++i) {
      // Let every worker fall asleep in its take, so the pool is idle.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::atomic<int64_t> started_ns{0};
      std::binary_semaphore started{0};
      const Clock::time_point queued = Clock::now();
      pool.Queue([&](int32_t, int32_t) {
        started_ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                .count();
        started.release();
      });
      started.acquire();
      samples.push_back(static_cast<double>(
          started_ns.load() -
          std::chrono::duration_cast<std::chrono::nanoseconds>(queued.time_since_epoch()).count()));
    }
  }
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  state.counters["median_ns"] = samples[samples.size() / 2];
}

// Repetitions and their median keep a busy machine from deciding the ratio.
BENCHMARK(EmptyTasks<PlainQueuePool>)
    ->Name("EmptyTasks/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(EmptyTasks<PoolUnderTest>)
    ->Name("EmptyTasks/pool")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(QueueToStartLatency<PlainQueuePool>)
    ->Name("Latency/baseline")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(QueueToStartLatency<PoolUnderTest>)
    ->Name("Latency/pool")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Prints the usual table and keeps, for the ratios, each benchmark's time
// per iteration (the median of its repetitions) and its median counter.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      const bool repeated = run.repetitions > 1;
      if (repeated && run.aggregate_name != "median") continue;
      time_ms_[name] = run.GetAdjustedRealTime();
      auto median = run.counters.find("median_ns");
      if (median != run.counters.end()) median_ns_[name] = median->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    auto ratio = [](const std::map<std::string, double>& figures, const std::string& name) {
      auto pool = figures.find(name + "/pool");
      auto base = figures.find(name + "/baseline");
      if (pool == figures.end() || base == figures.end() || base->second <= 0) return -1.0;
      return pool->second / base->second;
    };
    const double tasks = ratio(time_ms_, "EmptyTasks");
    const double latency = ratio(median_ns_, "Latency");
    if (tasks >= 0) {
      std::printf("ratio EmptyTasks pool/baseline time: %.2f (goal at most 1.5)\n", tasks);
    }
    if (latency >= 0) {
      std::printf("ratio Latency pool/baseline median: %.2f (goal at most 2)\n", latency);
    }
  }

 private:
  std::map<std::string, double> time_ms_;
  std::map<std::string, double> median_ns_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
