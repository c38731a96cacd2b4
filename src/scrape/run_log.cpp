#include "scrape/run_log.h"

#include <malloc.h>

#include <string>

#include "files/whole_file.h"

namespace ferrowick::scrape {

std::error_code WriteRunLog(const std::filesystem::path& run_directory,
                            std::string_view log_text) {
  return files::ReplaceWholeFile(run_directory / std::string(kRunLogName), log_text);
}

void SaveRunLog(const std::filesystem::path& run_directory, ui::Window& window) {
  if (const std::error_code error = WriteRunLog(run_directory, window.LogText())) {
    window.Events().RunLogFailed(text::Text(error.message()));
  } else {
    window.Events().RunLogWritten();
  }
}

void TrimWorkingSet() { malloc_trim(0); }

}  // namespace ferrowick::scrape
