// A rule file to share one task's rules (导出规则 / 导入规则, ferrowick-run rules
// export / import): UTF-8 text, LF line ends, the version line
// "ferrowick-rules 1" first, then one line "key = value" for each row of the
// rules table in its order, the key as in [规则], the value UTF-8 packed as
// user.ini packs it (EncodeProfileValue: "%", control bytes and end blanks as
// %XX), a box "1" or "0". Rows that hold a secret (a password, a key, a
// cookie) are never written and never read.
//
// Reading keeps what it knows: a line of a key the rules table has sets that
// rule (a box: "1" or "0"); any other key (a file of another version, or a
// row this program lacks) and any line that is no "key = value" is skipped and
// named, and a version line other than this program's is named too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scrape/rule_table.h"
#include "scrape/rules.h"

namespace ferrowick::account {

inline constexpr int kRuleShareVersion = 1;

// Whether `rule` holds a secret that a shared file never carries: its key or
// option names a password, key or cookie.
bool IsSecretRule(const scrape::RuleField& rule);

// The file's text for `rules`.
std::string RuleShareText(const scrape::Rules& rules);

struct RuleShareRead {
  scrape::Rules rules{};
  int version = 0;                     // the version line's number; 0: none
  std::vector<std::string> skipped{};  // UTF-8: the keys (or lines) left out
};

// Reads `text` over `rules`.
RuleShareRead ReadRuleShareText(std::string_view text, scrape::Rules rules);

// The same with a file; false when it cannot be written / nullopt when it
// cannot be read.
bool ExportRules(const std::filesystem::path& file, const scrape::Rules& rules);
std::optional<RuleShareRead> ImportRules(const std::filesystem::path& file, scrape::Rules rules);

}  // namespace ferrowick::account
