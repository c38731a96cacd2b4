#include "scrape/run_log.h"

#include <malloc.h>

#include <string>

#include "files/whole_file.h"

namespace ferrowick::scrape {

std::error_code WriteRunLog(const std::filesystem::path& run_directory,
                            std::string_view log_text) {
  return files::ReplaceWholeFile(run_directory / std::string(kRunLogName), log_text);
}

void TrimWorkingSet() { malloc_trim(0); }

}  // namespace ferrowick::scrape
