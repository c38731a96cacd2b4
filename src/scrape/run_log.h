// The run-log file "运行日志.txt" in the run directory, which receives a copy
// of the whole activity log at the end of every scrape, and the working-set
// trim that starts every scrape.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::scrape {

// File name of the run-log file (UTF-8, the Linux file-name encoding).
inline constexpr std::string_view kRunLogName = "运行日志.txt";

// Replaces the run-log file in `run_directory` with `log_text`, its bytes
// unchanged: no byte-order mark, no terminating NUL. The file is replaced as a
// whole (files::ReplaceWholeFile, mode 0600): a file that cannot be written is
// left as it was, and the reason is returned for the caller to report.
std::error_code WriteRunLog(const std::filesystem::path& run_directory,
                            std::string_view log_text);

// The run-log file of task `task` (Rules::task): kRunLogName for the first
// task (the empty key), "运行日志_" + the name (UTF-8) + ".txt" for another.
std::string RunLogName(const text::Text& task);

// WriteRunLog to the run-log file of `task`.
std::error_code WriteRunLog(const std::filesystem::path& run_directory, const text::Text& task,
                            std::string_view log_text);

// Writes the whole log of `window` to the run-log file. A failed write is
// reported as one log line, "运行日志写入失败：" + the reason, which stays in
// the activity log only: it cannot be in the file it failed to write.
void SaveRunLog(const std::filesystem::path& run_directory, ui::Window& window,
                const text::Text& task = {});

// The free heap memory a run after the process's first may start with and
// keep: up to this much of what the earlier run freed is left for the run's
// own rows to take again.
inline constexpr std::size_t kKeptFreeHeapBytes = std::size_t{32} << 20;

// Whether TrimWorkingSet hands the free heap back, given the free bytes the
// heap holds and whether a run started in this process before: always at the
// first run, at a later one only beyond kKeptFreeHeapBytes.
bool TrimsFreeHeap(std::size_t free_bytes, bool after_earlier_run);

// Hands the program's free heap pages back to the system (malloc_trim) when
// TrimsFreeHeap says so. Its result is of no interest; nothing visible
// changes. A sanitizer build, whose allocator is not glibc's, skips it.
void TrimWorkingSet();

}  // namespace ferrowick::scrape
