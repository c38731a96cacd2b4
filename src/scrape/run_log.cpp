#include "scrape/run_log.h"

#include <malloc.h>

#include <atomic>
#include <string>

#include "files/whole_file.h"
#include "text/codecs.h"

namespace ferrowick::scrape {

std::error_code WriteRunLog(const std::filesystem::path& run_directory,
                            std::string_view log_text) {
  return files::ReplaceWholeFile(run_directory / std::string(kRunLogName), log_text);
}

std::string RunLogName(const text::Text& task) {
  if (task.empty()) return std::string(kRunLogName);
  return "运行日志_" + text::TextToUtf8(task) + ".txt";
}

std::error_code WriteRunLog(const std::filesystem::path& run_directory, const text::Text& task,
                            std::string_view log_text) {
  return files::ReplaceWholeFile(run_directory / RunLogName(task), log_text);
}

void SaveRunLog(const std::filesystem::path& run_directory, ui::Window& window,
                const text::Text& task) {
  if (const std::error_code error = WriteRunLog(run_directory, task, window.LogText())) {
    window.Events().RunLogFailed(text::Text(error.message()));
  } else {
    window.Events().RunLogWritten();
  }
}

// Under AddressSanitizer or ThreadSanitizer the sanitizer's allocator owns the
// heap: glibc's arenas hold nothing to hand back, and walking them while
// other threads allocate through the sanitizer has crashed (a read at
// address 8 inside malloc_trim).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FERROWICK_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FERROWICK_SANITIZED_HEAP 1
#endif
#endif

bool TrimsFreeHeap(std::size_t free_bytes, bool after_earlier_run) {
  return !after_earlier_run || free_bytes > kKeptFreeHeapBytes;
}

void TrimWorkingSet() {
#ifndef FERROWICK_SANITIZED_HEAP
  // At the first run of the process the free heap is what start-up left,
  // scattered, and goes back whole. At a later run it is mostly what the
  // previous run's rows and pages left, which this run's rows take again at
  // once: handing it back only to fault it in again costs the run a page
  // fault every 4 KB. Up to the bound it stays for this run; beyond it (a
  // far larger run before, a large page) all of it goes back as before.
  static std::atomic<bool> earlier_run{false};
  const bool after_earlier_run = earlier_run.exchange(true);
  if (TrimsFreeHeap(mallinfo2().fordblks, after_earlier_run)) malloc_trim(0);
#endif
}

}  // namespace ferrowick::scrape
