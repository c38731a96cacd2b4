// Helpers of the window tests: a temporary run directory, a Program whose
// core routines record their calls, and ways to run work on other threads
// while the test's own (window) thread keeps serving them.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "support/temp_dir.h"
#include "text/time_text.h"

namespace ferrowick::app::testing {

using ferrowick::testing::TempDir;

// Names of the core routines called, in order.
class CallLog {
 public:
  void Add(std::string name) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(name));
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Serves the window's event loop until `done` holds; each worker wakes the
// loop when it ends, so nothing is polled.
inline void ServeUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

inline void WakeWindowThread() {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

// Runs `work` on `count` new threads (given their index) while this thread
// serves the window, and joins them.
inline void RunOnWorkers(int count, const std::function<void(int)>& work) {
  std::atomic<int> finished = 0;
  std::vector<std::thread> workers;
  for (int i = 0; i < count; ++i) {
    workers.emplace_back([&, i] {
      work(i);
      ++finished;
      WakeWindowThread();
    });
  }
  ServeUntil([&] { return finished == count; });
  for (auto& worker : workers) worker.join();
}

// Sets the clock of the time texts for one test.
class FixedClock {
 public:
  FixedClock(double now, bool uses_24_hour) {
    text::SetClockForTesting([now] { return now; }, [uses_24_hour] { return uses_24_hour; });
  }
  ~FixedClock() { text::SetClockForTesting(nullptr, nullptr); }
};

// 5 July 2021, 14:05:09 as a time value.
inline constexpr double kAt140509 = 44382.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0;

// A Program on a temporary run directory whose core routines only record
// that they ran (the login and posting runs also tell when they are done).
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(RecordingActions()); }
  void TearDown() override { program_.reset(); }

  void Start(CoreActions actions) {
    program_.reset();
    program_ = std::make_unique<Program>(dir_.path(), std::move(actions));
    program_->Open();
  }

  CoreActions RecordingActions() {
    return {
        .attach_skin = [this](QWidget&) { calls_.Add("skin"); },
        .load_account =
            [this](ui::Window& window, const std::filesystem::path& run_directory) {
              calls_.Add("load " + run_directory.string());
              window.SetFieldText(ui::kFieldSite, "http://blog.test");
            },
        .save_account =
            [this](ui::Window& window, const std::filesystem::path&) {
              calls_.Add("save " + window.FieldText(ui::kFieldSite));
            },
        .start_scrape =
            [this](scrape::ScrapeContext&) {
              calls_.Add("start");
              return true;
            },
        .stop_scrape = [this](scrape::ScrapeContext&) { calls_.Add("stop"); },
        .login =
            [this](publish::PublishContext& context) {
              calls_.Add("login " + context.session->Snapshot().site);
              ++background_done_;
              WakeWindowThread();
              return true;
            },
        .posting =
            [this](publish::PublishContext&) {
              calls_.Add("posting");
              ++background_done_;
              WakeWindowThread();
            },
    };
  }

  Program& program() { return *program_; }
  MainWindow& window() { return program_->window(); }

  TempDir dir_;
  CallLog calls_;
  std::atomic<int> background_done_ = 0;
  std::unique_ptr<Program> program_;
};

}  // namespace ferrowick::app::testing
