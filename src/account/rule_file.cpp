/*
 * Moves the rule page's controls to and from one section of the INI file. kRuleFields and
 * kOptionBoxes drive both saving and loading, and a control's name converted to Text is also its
 * key. Free text passes through EncodeProfileValue on the way out and DecodeProfileValue on the
 * way in. The category is handled apart: LoadRules leaves it alone, and SelectSavedCategory
 * applies it once the box has its list.
 */
#include "account/rule_file.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account/profile_file.h"
#include "account/profile_value.h"
#include "text/codecs.h"

namespace ferrowick::account {

using text::Text;

namespace {

constexpr std::string_view kFileName = "user.ini";
constexpr std::string_view kSectionUtf8 = "规则";
constexpr std::string_view kLinkRuleKeyUtf8 = "列表正则";
constexpr std::string_view kCategoryKeyUtf8 = "组合框1";

// A field added here is both saved and loaded with no other change to the loops. Renaming a
// control changes its key, so a value saved under the old name is no longer found.
constexpr std::array<std::string_view, 10> kRuleFields = {
    ui::kFieldTarget,           ui::kFieldPageCount,    ui::kFieldLinkPrefix,
    ui::kFieldContentBefore,    ui::kFieldContentAfter, ui::kFieldImagePath,
    ui::kFieldImageReplacement, ui::kFieldTitleBefore,  ui::kFieldTitleAfter,
    ui::kFieldThreadCount,
};

constexpr std::array<std::string_view, 4> kOptionBoxes = {
    ui::kCheckNewArticlesOnly, ui::kCheckSkipPosted, ui::kCheckDrafts, ui::kCheckUploadImages};

std::filesystem::path RuleFile(const std::filesystem::path& run_directory) {
  return run_directory / kFileName;
}

// The decoded value of `key_utf8`; nullopt when it is missing or damaged.
std::optional<Text> ReadValue(const std::filesystem::path& file, const Text& section,
                              std::string_view key_utf8) {
  // FindProfileString rather than ReadProfileString, so that long values are not cut and an empty
  // value stays distinct from a missing key.
  const std::optional<Text> raw = FindProfileString(file, section, text::Utf8ToText(key_utf8));
  if (!raw) return std::nullopt;
  return DecodeProfileValue(*raw);
}

}  // namespace

bool SaveRules(ui::Window& window, const std::filesystem::path& run_directory,
               const Text& link_rule) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::string_view field : kRuleFields) {
    entries.emplace_back(text::Utf8ToText(field), EncodeProfileValue(window.FieldText(field)));
  }
  for (std::string_view box : kOptionBoxes) {
    entries.emplace_back(text::Utf8ToText(box), window.IsChecked(box) ? "1" : "0");
  }
  entries.emplace_back(text::Utf8ToText(kLinkRuleKeyUtf8), EncodeProfileValue(link_rule));
  // Leaving the key out of the list keeps its line, as the write touches only the listed keys.
  if (const std::optional<Text> category = window.SelectedCategory()) {
    entries.emplace_back(text::Utf8ToText(kCategoryKeyUtf8), EncodeProfileValue(*category));
  }
  return WriteProfileStrings(RuleFile(run_directory), text::Utf8ToText(kSectionUtf8), entries);
}

Text LoadRules(ui::Window& window, const std::filesystem::path& run_directory) {
  const std::filesystem::path file = RuleFile(run_directory);
  const Text section = text::Utf8ToText(kSectionUtf8);
  for (std::string_view field : kRuleFields) {
    // A key saved empty decodes to empty text and still overwrites the field; only nullopt skips
    // it.
    if (const auto value = ReadValue(file, section, field)) window.SetFieldText(field, *value);
  }
  for (std::string_view box : kOptionBoxes) {
    const auto value = ReadValue(file, section, box);
    // A missing value compares unequal to both strings, so it is never dereferenced.
    if (value == "1" || value == "0") window.SetChecked(box, *value == "1");
  }
  return ReadValue(file, section, kLinkRuleKeyUtf8).value_or(Text());
}

std::optional<Text> SavedCategory(const std::filesystem::path& run_directory) {
  std::optional<Text> category =
      ReadValue(RuleFile(run_directory), text::Utf8ToText(kSectionUtf8), kCategoryKeyUtf8);
  // An empty saved id counts as none, so the box is not searched for an empty entry.
  if (category && category->empty()) return std::nullopt;
  return category;
}

bool SelectSavedCategory(ui::Window& window, const std::filesystem::path& run_directory) {
  // A second login lists the ids again and keeps the operator's choice.
  if (window.SelectedCategory()) return false;
  const std::optional<Text> category = SavedCategory(run_directory);
  return category && window.SelectListedCategory(*category);
}

}  // namespace ferrowick::account
