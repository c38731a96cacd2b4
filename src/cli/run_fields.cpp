#include "cli/run_fields.h"

#include <cstdio>
#include <utility>

#include "account/account_file.h"
#include "account/rule_file.h"
#include "account/saved_password.h"
#include "cli/password_source.h"
#include "regex/regex.h"
#include "scrape/field_number.h"
#include "scrape/link_rule_file.h"
#include "text/codecs.h"
#include "ui/blog_kind.h"

namespace ferrowick::cli {
namespace {

using text::Text;

void Override(ConsoleWindow& window, std::string_view field,
              const std::optional<std::string>& value) {
  if (value) window.SetFieldText(field, text::Utf8ToText(*value));
}

void Override(ConsoleWindow& window, std::string_view field, const std::optional<int>& value) {
  if (value) window.SetFieldText(field, Text(std::to_string(*value)));
}

// A file the process can open for reading (a folder cannot be).
bool Readable(const std::filesystem::path& file) {
  std::FILE* opened = std::fopen(file.c_str(), "rb");
  if (opened == nullptr) return false;
  char byte;
  std::fread(&byte, 1, 1, opened);
  const bool failed = std::ferror(opened) != 0;
  std::fclose(opened);
  return !failed;
}

// --draft / --no-draft and --images / --no-images tick or clear the boxes the
// posting reads, over what the window saved.
void OverridePostingBoxes(ConsoleWindow& window, const RunOptions& options) {
  if (options.drafts) window.SetChecked(ui::kCheckDrafts, *options.drafts);
  if (options.upload_images) window.SetChecked(ui::kCheckUploadImages, *options.upload_images);
}

}  // namespace

void LoadSavedRules(ConsoleWindow& window, const RunOptions& options) {
  account::LoadRules(window, options.directory);
  OverridePostingBoxes(window, options);
}

std::string PrepareRules(ConsoleWindow& window, const RunOptions& options, Text* link_rule) {
  *link_rule = account::LoadRules(window, options.directory);
  if (options.command == Command::kAll) {
    window.SetChecked(ui::kCheckNewArticlesOnly, !options.again);
    window.SetChecked(ui::kCheckSkipPosted, !options.again);
  }
  OverridePostingBoxes(window, options);
  const RuleOverrides& rules = options.rules;
  Override(window, ui::kFieldTarget, rules.target);
  Override(window, ui::kFieldPageCount, rules.pages);
  Override(window, ui::kFieldLinkPrefix, rules.prefix);
  Override(window, ui::kFieldThreadCount, rules.threads);
  Override(window, ui::kFieldTitleBefore, rules.title_before);
  Override(window, ui::kFieldTitleAfter, rules.title_after);
  Override(window, ui::kFieldContentBefore, rules.content_before);
  Override(window, ui::kFieldContentAfter, rules.content_after);
  Override(window, ui::kFieldImagePath, rules.image_path);
  Override(window, ui::kFieldImageReplacement, rules.image_replacement);

  std::string source = "the saved link rule";
  if (rules.rule_file) {
    source = "the rule file " + rules.rule_file->string();
    if (!Readable(*rules.rule_file)) return "cannot read " + source;
    *link_rule = scrape::ReadLinkRuleFile(*rules.rule_file);
  }
  if (link_rule->empty()) {
    return rules.rule_file ? source + " holds no link rule"
                           : "no link rule is saved in this run directory: give --rule-file FILE";
  }
  regex::Regex regex;
  if (!regex.Search(*link_rule, "")) return source + " is no valid regular expression";
  if (window.FieldText(ui::kFieldTarget).empty()) return "no list page address: give --target URL";
  if (scrape::FieldNumber(window.FieldText(ui::kFieldThreadCount)) < 1) {
    return "the thread count must be a number of at least 1: give --threads N";
  }
  return {};
}

std::optional<Text> PostingCategory(const RunOptions& options) {
  if (options.category) return Text(std::to_string(*options.category));
  return account::SavedCategory(options.directory);
}

std::string PrepareAccount(ConsoleWindow& window, const RunOptions& options) {
  account::AccountEntry entry = account::ReadAccountEntry(options.directory);
  if (options.site) entry.site = text::Utf8ToText(*options.site);
  if (options.account) entry.account = text::Utf8ToText(*options.account);
  if (options.blog_kind) {
    entry.kind = ui::BlogKindFromName(*options.blog_kind).value_or(ui::BlogKind::kEmlog6);
  }
  const bool pro = entry.kind == ui::BlogKind::kEmlogPro;
  if (entry.site.empty()) {
    return "no blog site address: log in once from the window in this run directory, or give "
           "--site URL";
  }
  // emlog pro signs its requests with the API key; the account is not used.
  if (!pro && entry.account.empty()) return "no blog account: give --account NAME";
  std::optional<Text> password;
  if (pro) {
    if (options.api_key_file) {
      PasswordResult read = ReadPasswordFile(*options.api_key_file, "API key file");
      if (!read.password) return read.problem;
      password = std::move(read.password);
    } else {
      password = account::LoadSavedApiKey();
    }
    if (!password || password->empty()) {
      return "no API key: none is saved in the Secret Service; give --api-key-file FILE";
    }
  } else {
    if (options.password_file) {
      PasswordResult read = ReadPasswordFile(*options.password_file);
      if (!read.password) return read.problem;
      password = std::move(read.password);
    } else if (auto variable = TakePasswordVariable()) {
      password = std::move(variable);
    } else if (entry.uses_saved_password) {
      password = account::LoadSavedPassword();
    } else if (!entry.password.empty()) {
      password = std::move(entry.password);
    }
    if (!password || password->empty()) {
      return "no password: none is saved in the Secret Service; give --password-file FILE or "
             "set FERROWICK_PASSWORD";
    }
  }
  window.SetChoiceIndex(ui::kChoiceBlogKind, static_cast<int>(entry.kind));
  window.SetFieldText(ui::kFieldSite, entry.site);
  window.SetFieldText(ui::kFieldAccount, entry.account);
  window.SetFieldText(ui::kFieldPassword, *password);
  password->assign(password->size(), '\0');
  return {};
}

}  // namespace ferrowick::cli
