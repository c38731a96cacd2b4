// Helpers the soak and fault runs share: the log's messages without their
// time, the process's resident memory and open descriptors, waiting for a
// condition, and the window set up for the sample site and the demo blog.
#pragma once

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/read_file.h"
#include "support/wait_until.h"
#include "text/codecs.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::soak {

using ferrowick::testing::ReadFile;
using ferrowick::testing::WaitUntil;

// How long a whole scrape or posting run may take on a slow machine.
inline constexpr std::chrono::seconds kRunLimit{60};

inline text::Text T(std::string_view utf8) { return text::Utf8ToText(utf8); }
inline std::string U(std::string_view text) { return text::TextToUtf8(text); }

// The messages of a log text, without the "[time] " in front, as UTF-8.
inline std::vector<std::string> Messages(std::string_view log) {
  std::vector<std::string> messages;
  for (const text::Text& line : text::Split(log, "\r\n")) {
    if (line.empty()) continue;
    std::string utf8 = U(line);
    const std::size_t end = utf8.find("] ");
    messages.push_back(end == std::string::npos ? utf8 : utf8.substr(end + 2));
  }
  return messages;
}

inline int Count(const std::vector<std::string>& messages, std::string_view message) {
  int n = 0;
  for (const std::string& m : messages) n += m == message;
  return n;
}

// Resident memory in bytes, after the heap's free pages went back to the
// system.
inline std::size_t ResidentBytes() {
  ::malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Open descriptors of the process, the one that reads the folder left out.
inline int OpenDescriptors() {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  int n = 0;
  while (const dirent* entry = ::readdir(folder)) n += entry->d_name[0] != '.';
  ::closedir(folder);
  return n - 1;
}

// Points the rule fields at a source site root ("http://127.0.0.1:port"),
// `pages` list pages deep, with the default markers.
inline void PointAtSite(ui::Window& window, const std::string& root, int pages) {
  window.SetFieldText(ui::kFieldTarget, T(root + "/news/list.html"));
  window.SetFieldText(ui::kFieldLinkPrefix, T(root));
  window.SetFieldText(ui::kFieldImageReplacement, T("<img src=\"" + root + "/uploads"));
  window.SetFieldText(ui::kFieldPageCount, T(std::to_string(pages)));
}

}  // namespace ferrowick::soak
