// The rule set's reader over a random "user.ini" in a temporary run folder:
// the file's bytes may be anything (no section, broken lines, damaged
// escapes, boxes that are neither "1" nor "0", invalid GB18030). Reading must
// not crash, every problem it reports is one line, and the rules it read,
// written to another folder and read back, come back the same (texts without
// NUL, which a profile line cannot hold).
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "account/rule_file.h"
#include "scrape/rule_table.h"
#include "scrape/rules.h"

using namespace ferrowick;

namespace {

// Two run folders for the whole fuzzing session, removed at exit.
std::filesystem::path MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rule-set-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

const std::filesystem::path& Folder(int which) {
  static const std::array<std::filesystem::path, 2> folders = [] {
    std::array<std::filesystem::path, 2> made = {MakeFolder(), MakeFolder()};
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Folder(0), ignored);
      std::filesystem::remove_all(Folder(1), ignored);
    });
    return made;
  }();
  return folders[static_cast<std::size_t>(which)];
}

bool HasNul(const scrape::Rules& rules) {
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (rule.text != nullptr && (rules.*rule.text).find('\0') != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream file(Folder(0) / "user.ini", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<text::Text> problems;
  const scrape::Rules rules = account::ReadRules(Folder(0), {}, &problems);
  for (const text::Text& problem : problems) {
    if (problem.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  }
  if (HasNul(rules)) return 0;
  std::filesystem::remove(Folder(1) / "user.ini");
  if (!account::WriteRules(Folder(1), rules, std::nullopt)) __builtin_trap();
  std::vector<text::Text> again_problems;
  const scrape::Rules again = account::ReadRules(Folder(1), {}, &again_problems);
  if (!again_problems.empty()) __builtin_trap();
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (rule.text != nullptr && rules.*rule.text != again.*rule.text) __builtin_trap();
    if (rule.box != nullptr && rules.*rule.box != again.*rule.box) __builtin_trap();
  }
  return 0;
}
