#include "scrape/run_log.h"

#include <malloc.h>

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

void TrimWorkingSet() {
#ifndef FERROWICK_SANITIZED_HEAP
  malloc_trim(0);
#endif
}

}  // namespace ferrowick::scrape
