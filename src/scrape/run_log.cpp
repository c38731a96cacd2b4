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

void TrimWorkingSet() { malloc_trim(0); }

}  // namespace ferrowick::scrape
