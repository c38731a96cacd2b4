/*
 * Builds the rules and the blog account of one run in layers: what the run directory holds comes
 * first, the command line's values go over it, and the result is put into the console window.
 * Rules pass from ReadTask through Override to ShowRules; LoadSavedRules ends there, while
 * PrepareRules goes on to check that the run can scrape. The functions that return a std::string
 * give an empty one for success and otherwise the reason, so a caller must test it before going
 * on.
 */
#include "cli/run_fields.h"

#include <cstdio>
#include <utility>

#include "account/account_file.h"
#include "account/rule_file.h"
#include "account/rule_form.h"
#include "account/saved_password.h"
#include "account/task_file.h"
#include "cli/password_source.h"
#include "regex/regex.h"
#include "scrape/auto_rules.h"
#include "scrape/link_rule_file.h"
#include "scrape/rule_table.h"
#include "scrape/selector_check.h"
#include "text/codecs.h"
#include "ui/blog_kind.h"

namespace ferrowick::cli {
namespace {

using text::Text;

// A file the process can open for reading (a folder cannot be).
bool Readable(const std::filesystem::path& file) {
  std::FILE* opened = std::fopen(file.c_str(), "rb");
  if (opened == nullptr) return false;
  // On Linux, fopen in read mode succeeds on a folder and only the read fails, so one byte is
  // tried and ferror decides. An empty file sets end-of-file, not the error flag, and so counts as
  // readable.
  char byte;
  std::fread(&byte, 1, 1, opened);
  const bool failed = std::ferror(opened) != 0;
  std::fclose(opened);
  return !failed;
}

// The command line's values over `rules`, row by row of the rules table: the
// texts, numbers and files of scrape and all, the boxes' switches of post and
// all. A file of a several-lines rule is read as the link rule's file is (UTF-8
// or GBK). Returns what is wrong, empty when nothing is.
std::string Override(scrape::Rules& rules, const RuleOverrides& given) {
  // Entry i of each array in `given` belongs to row i of kRuleTable, so the two must keep the same
  // order. A value that was not given leaves the saved one alone. Within a row the later line
  // wins: a file replaces a text. A text, number or file may only be given for a row that has a
  // text member, since some rows can have none (see the null test in SelectorRefused).
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const scrape::RuleField& rule = scrape::kRuleTable[i];
    if (given.texts[i]) rules.*rule.text = text::Utf8ToText(*given.texts[i]);
    // Numbers are stored as decimal text: 8 becomes "8".
    if (given.numbers[i]) rules.*rule.text = Text(std::to_string(*given.numbers[i]));
    if (given.boxes[i]) rules.*rule.box = *given.boxes[i];
    if (given.files[i]) {
      if (!Readable(*given.files[i])) {
        return "cannot read the file " + given.files[i]->string() + " of --" +
               std::string(rule.flag);
      }
      rules.*rule.text = scrape::ReadLinkRuleFile(*given.files[i]);
    }
    // A title or content selector given for the run is also the way it is taken.
    if (given.texts[i] && rule.text == &scrape::Rules::title_selector) {
      rules.title_by = text::Utf8ToText(scrape::kTakeBySelector);
    }
    if (given.texts[i] && rule.text == &scrape::Rules::content_selector) {
      rules.content_by = text::Utf8ToText(scrape::kTakeBySelector);
    }
  }
  return {};
}

// The first selector rule of the run whose text does not compile, in words.
std::string SelectorRefused(const scrape::Rules& rules) {
  // A row is tested only when its form name is one of kSelectorForms and it has a text member. The
  // table's order decides which problem is reported when several selectors fail.
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    for (std::string_view form : scrape::kSelectorForms) {
      if (rule.form_name != form || rule.text == nullptr) continue;
      if (const Text problem = scrape::SelectorProblem(rules.*rule.text); !problem.empty()) {
        return "the selector of --" + std::string(rule.flag) +
               " does not compile: " + text::TextToUtf8(problem);
      }
    }
  }
  return {};
}

}  // namespace

// A name that FindTask does not know comes back as it was given, so the result does not prove that
// the task exists.
Text TaskName(const RunOptions& options) {
  if (!options.task) return text::Utf8ToText(account::kFirstTaskUtf8);
  const Text given = text::Utf8ToText(*options.task);
  return account::FindTask(options.directory, given).value_or(given);
}

std::string LoadSavedRules(ConsoleWindow& window, const RunOptions& options,
                           scrape::Rules* rules) {
  *rules = account::ReadTask(options.directory, TaskName(options)).rules;
  // On a refusal the window's controls stay as they were, but *rules already holds the overrides
  // made before the problem.
  if (std::string problem = Override(*rules, options.rules); !problem.empty()) return problem;
  account::ShowRules(window, *rules);
  return {};
}

std::string PrepareRules(ConsoleWindow& window, const RunOptions& options, scrape::Rules* rules) {
  *rules = account::ReadTask(options.directory, TaskName(options)).rules;
  // Set before Override, so that a switch given for either box still wins. The saved values of
  // both are replaced: without --again they become true, with it false.
  if (options.command == Command::kAll) {
    rules->new_articles_only = !options.again;
    rules->skip_posted = !options.again;
  }
  if (std::string problem = Override(*rules, options.rules); !problem.empty()) return problem;
  // Comes after Override, so the automatic choice also replaces the by-selector way that Override
  // sets for a given title or content selector.
  if (options.auto_rules) {
    for (text::Text scrape::Rules::*method :
         {&scrape::Rules::title_by, &scrape::Rules::content_by, &scrape::Rules::link_method})
      rules->*method = text::Utf8ToText(scrape::kAutoChoice);
  }
  account::ShowRules(window, *rules);

  const RuleOverrides& given = options.rules;
  std::string source = "the saved link rule";
  if (given.rule_file) {
    source = "the rule file " + given.rule_file->string();
    if (!Readable(*given.rule_file)) return "cannot read " + source;
    rules->link_rule = scrape::ReadLinkRuleFile(*given.rule_file);
  }
  if (std::string refused = SelectorRefused(*rules); !refused.empty()) return refused;
  // A link selector made only of blanks counts as none. One of the three ways to find links is
  // enough: a link rule, a selector or the automatic choice.
  const bool links_by_selector = rules->link_selector.find_first_not_of(" \t\r\n") != Text::npos;
  const bool auto_links = scrape::LinksByAuto(*rules);
  if (rules->link_rule.empty() && !links_by_selector && !auto_links) {
    return given.rule_file ? source + " holds no link rule"
                           : "no link rule is saved in this run directory: give --rule-file FILE";
  }
  regex::Regex regex;
  // The subject is empty, so false is taken to mean that the rule does not compile, not that
  // nothing matched. With automatic links the rule is not tested, and a bad saved one does not
  // stop the run.
  if (!rules->link_rule.empty() && !auto_links && !regex.Search(rules->link_rule, "")) {
    return source + " is no valid regular expression";
  }
  if (rules->target.empty()) return "no list page address: give --target URL";
  if (rules->ThreadCount() < 1) {
    return "the thread count must be a number of at least 1: give --threads N";
  }
  // A certificate file that cannot be read would fail every https download.
  if (const std::string ca_file = text::TextToUtf8(text::Trim(rules->ca_file));
      !ca_file.empty() && !Readable(ca_file)) {
    return "cannot read the certificate file " + ca_file + " (--ca-file)";
  }
  return {};
}

// --category wins without the task being read, and is turned into decimal text: 7 becomes "7".
std::optional<Text> PostingCategory(const RunOptions& options) {
  if (options.category) return Text(std::to_string(*options.category));
  return account::ReadTask(options.directory, TaskName(options)).category;
}

// The site, account and kind must be final before the secret is looked up, because LoadBlogSecret
// is asked with all three. The window's fields are set last, so a refused run leaves them
// unchanged.
std::string PrepareAccount(ConsoleWindow& window, const RunOptions& options) {
  const Text task = TaskName(options);
  const bool first_task = account::IsFirstTask(task);
  account::AccountEntry entry = account::ReadAccountEntry(options.directory);
  if (!first_task) {
    // Another task's blog is its own section's; its secret is its blog's item.
    const account::TaskBlog blog = account::ReadTask(options.directory, task).blog;
    // Replaces the whole entry, so the password and the saved-password flag read from the account
    // file do not carry over to another task.
    entry = {.account = blog.account, .site = blog.site, .kind = blog.kind};
  }
  if (options.site) entry.site = text::Utf8ToText(*options.site);
  if (options.account) entry.account = text::Utf8ToText(*options.account);
  if (options.blog_kind) {
    // A kind name that BlogKindFromName does not know falls back to kEmlog6 instead of being
    // refused.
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
      // A refused file ends the command with its own reason; no other source is tried in its
      // place.
      if (!read.password) return read.problem;
      password = std::move(read.password);
    } else if (first_task) {
      password = account::LoadSavedApiKey();
    } else {
      password = account::LoadBlogSecret(entry.kind, entry.site, entry.account);
    }
    if (!password || password->empty()) {
      return "no API key: none is saved in the Secret Service; give --api-key-file FILE";
    }
  } else {
    // The first source that applies is the only one asked. For a task other than the first, a
    // stored secret that is missing leads to the refusal below, not to the account file's
    // password. TakePasswordVariable is not called when a password file is given.
    if (options.password_file) {
      PasswordResult read = ReadPasswordFile(*options.password_file);
      if (!read.password) return read.problem;
      password = std::move(read.password);
    } else if (auto variable = TakePasswordVariable()) {
      password = std::move(variable);
    } else if (!first_task) {
      password = account::LoadBlogSecret(entry.kind, entry.site, entry.account);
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
  // The kind's enum value serves as the index in the choice control, so the enumerators must stay
  // in the order of that control's entries.
  window.SetChoiceIndex(ui::kChoiceBlogKind, static_cast<int>(entry.kind));
  window.SetFieldText(ui::kFieldSite, entry.site);
  window.SetFieldText(ui::kFieldAccount, entry.account);
  window.SetFieldText(ui::kFieldPassword, *password);
  // Must follow SetFieldText, which still needs the characters.
  password->assign(password->size(), '\0');
  return {};
}

}  // namespace ferrowick::cli
