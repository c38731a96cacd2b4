#include "scrape/run_log.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace ferrowick::scrape {

bool WriteRunLog(const std::filesystem::path& run_directory, std::string_view log_text) {
  const std::filesystem::path file = run_directory / std::string(kRunLogName);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(log_text.data(), static_cast<std::streamsize>(log_text.size()));
  out.close();
  return static_cast<bool>(out);
}

void TrimWorkingSet() { malloc_trim(0); }

}  // namespace ferrowick::scrape
