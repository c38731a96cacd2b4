/*
 * Carries a rule set between memory and one section of an INI file, walking the shared rules table
 * so that writing and reading use the same keys. Values are percent-encoded on the way out and
 * decoded on the way in, and reading lays them over a rule set passed in, so what the file lacks
 * falls through from the caller. The proxy's password travels apart: it is split off before the
 * write and joined again after the read. The window functions pair this with the form code, and
 * the saved category can be selected only after a login has filled its box.
 */
#include "account/rule_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account/profile_file.h"
#include "account/profile_value.h"
#include "account/rule_form.h"
#include "account/saved_password.h"
#include "scrape/proxy_rule.h"
#include "scrape/rule_table.h"
#include "text/codecs.h"

namespace ferrowick::account {

using text::Text;

namespace {

constexpr std::string_view kFileName = "user.ini";
constexpr std::string_view kSectionUtf8 = "规则";
constexpr std::string_view kCategoryKeyUtf8 = "组合框1";

std::filesystem::path RuleFile(const std::filesystem::path& run_directory) {
  return run_directory / kFileName;
}

// The decoded value of `key_utf8`; nullopt when it is missing or damaged.
std::optional<Text> ReadValue(const std::filesystem::path& file, const Text& section,
                              std::string_view key_utf8) {
  // The file holds GB18030 while the key literals here are UTF-8, so an unconverted key would not
  // match. FindProfileString keeps a key set to nothing apart from a missing one, which lets a
  // saved empty text replace a default.
  const std::optional<Text> raw = FindProfileString(file, section, text::Utf8ToText(key_utf8));
  if (!raw) return std::nullopt;
  return DecodeProfileValue(*raw);
}

}  // namespace

bool WriteRules(const std::filesystem::path& run_directory, const scrape::Rules& rules,
                const std::optional<Text>& category) {
  return WriteRulesIn(run_directory, text::Utf8ToText(kSectionUtf8), rules, category);
}

bool WriteRulesIn(const std::filesystem::path& run_directory, const Text& section,
                  const scrape::Rules& rules, const std::optional<Text>& category) {
  std::vector<std::pair<std::string, std::string>> entries;
  // The proxy's password goes to the Secret Service, never into the file;
  // with no service to take it, it is not kept at all.
  scrape::ProxyWithoutPassword proxy = scrape::TakeProxyPassword(rules.proxy);
  // An empty password must not reach the store, which takes it as an order to remove the kept one.
  // ShowRules leaves the password out of the field, so saving an untouched form arrives here with
  // none.
  if (!proxy.password.empty()) StoreSavedProxyPassword(proxy.rule, proxy.password);
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    // A box row may have no text member, and the empty Text keeps its null pointer from being
    // followed.
    const Text& text = rule.text == &scrape::Rules::proxy ? proxy.rule
                       : rule.text                        ? rules.*rule.text
                                                          : Text();
    std::string value =
        rule.box != nullptr ? std::string(rules.*rule.box ? "1" : "0") : EncodeProfileValue(text);
    entries.emplace_back(text::Utf8ToText(rule.key), std::move(value));
  }
  // Without a category its key stays out of the entries, and the profile writer then leaves the
  // saved line alone.
  if (category) {
    entries.emplace_back(text::Utf8ToText(kCategoryKeyUtf8), EncodeProfileValue(*category));
  }
  return WriteProfileStrings(RuleFile(run_directory), section, entries);
}

scrape::Rules ReadRules(const std::filesystem::path& run_directory, scrape::Rules rules) {
  return ReadRulesIn(run_directory, text::Utf8ToText(kSectionUtf8), std::move(rules));
}

scrape::Rules ReadRulesIn(const std::filesystem::path& run_directory, const Text& section,
                          scrape::Rules rules) {
  const std::filesystem::path file = RuleFile(run_directory);
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    const std::optional<Text> value = ReadValue(file, section, rule.key);
    // With a thread count of 5 passed in and no such key in the section, the result still has 5;
    // an undecodable value acts the same way.
    if (!value) continue;
    if (rule.box == nullptr) {
      rules.*rule.text = *value;
    } else if (*value == "1" || *value == "0") {
      rules.*rule.box = *value == "1";
    }
  }
  // A saved proxy with a user and no password gets the one the Secret
  // Service keeps; nothing asks the service for a rule set without one.
  const scrape::ProxyWithoutPassword proxy = scrape::TakeProxyPassword(rules.proxy);
  // The "@" marks a proxy rule with a user part, the only kind a password can be put back into.
  if (proxy.password.empty() && rules.proxy.find('@') != Text::npos) {
    if (std::optional<Text> password = LoadSavedProxyPassword(proxy.rule)) {
      rules.proxy = scrape::PutProxyPassword(rules.proxy, *password);
    }
  }
  return rules;
}

bool SaveRules(ui::Window& window, const std::filesystem::path& run_directory,
               const Text& link_rule) {
  return WriteRules(run_directory, ReadRulesFrom(window, link_rule), window.SelectedCategory());
}

Text LoadRules(ui::Window& window, const std::filesystem::path& run_directory) {
  // The controls' present state is the base, so showing the result changes only those the section
  // has values for. The link rule starts out empty here.
  scrape::Rules rules = ReadRules(run_directory, ReadRulesFrom(window));
  ShowRules(window, rules);
  return std::move(rules.link_rule);
}

std::optional<Text> SavedCategory(const std::filesystem::path& run_directory) {
  return SavedCategoryIn(run_directory, text::Utf8ToText(kSectionUtf8));
}

std::optional<Text> SavedCategoryIn(const std::filesystem::path& run_directory,
                                    const Text& section) {
  std::optional<Text> category = ReadValue(RuleFile(run_directory), section, kCategoryKeyUtf8);
  // An empty category counts as none, unlike an empty rule text, which is a real value.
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
