/*
 * Maps a task name to its place in user.ini and lists, reads, writes, copies, renames or removes
 * what is kept there. IsFirstTask picks the path: the first task goes through the rule and account
 * functions that know its own sections, any other through the section named by SectionOf. No state
 * is held here between calls, so TaskNames, and FindTask on top of it, asks for the sections again
 * each time. MakeTask and RenameTask refuse only the first task's name as the new one, so
 * CheckNewTaskName has to come before them.
 */
#include "account/task_file.h"

#include <utility>

#include "account/account_file.h"
#include "account/profile_file.h"
#include "account/profile_value.h"
#include "account/rule_file.h"
#include "text/codecs.h"
#include "text/text.h"

namespace ferrowick::account {

using text::Text;

namespace {

constexpr std::string_view kFileName = "user.ini";
constexpr std::string_view kTaskPrefixUtf8 = "任务:";
constexpr std::string_view kKindKeyUtf8 = "博客类型";
constexpr std::string_view kSiteKeyUtf8 = "博客网址";
constexpr std::string_view kAccountKeyUtf8 = "博客账号";
constexpr std::size_t kMostNameCharacters = 64;

std::filesystem::path TaskFile(const std::filesystem::path& run_directory) {
  return run_directory / kFileName;
}

Text SectionOf(const Text& name) { return text::Utf8ToText(kTaskPrefixUtf8) + name; }

// Nullopt when the section has no such key, which ReadTask turns into a default. A value that is
// found is decoded, undoing the encoding WriteTaskBlog gives the site and the account.
std::optional<Text> ReadValue(const std::filesystem::path& file, const Text& section,
                              std::string_view key_utf8) {
  const std::optional<Text> raw = FindProfileString(file, section, text::Utf8ToText(key_utf8));
  if (!raw) return std::nullopt;
  return DecodeProfileValue(*raw);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool IsFirstTask(const Text& name) { return name == text::Utf8ToText(kFirstTaskUtf8); }

Text TaskKey(const Text& name) { return IsFirstTask(name) ? Text() : name; }

std::vector<Text> TaskNames(const std::filesystem::path& run_directory) {
  std::vector<Text> names{text::Utf8ToText(kFirstTaskUtf8)};
  const Text prefix = text::Utf8ToText(kTaskPrefixUtf8);
  for (Text& section : ProfileSections(TaskFile(run_directory))) {
    // The "<=" also drops a section that is the bare prefix, so no listed name is empty. "任务:新闻"
    // gives "新闻"; "规则" fails the prefix test.
    if (section.size() <= prefix.size() || section.compare(0, prefix.size(), prefix) != 0) continue;
    Text name = section.substr(prefix.size());
    // Of names that differ only in case the first in the file wins: "任务:News" followed by
    // "任务:news" lists "News" alone. As the list starts with the first task, a section "任务:默认任务" is
    // dropped too.
    bool known = false;
    for (const Text& listed : names) known = known || text::EqualsIgnoreCase(listed, name);
    if (!known) names.push_back(std::move(name));
  }
  return names;
}

std::optional<Text> FindTask(const std::filesystem::path& run_directory, const Text& name) {
  for (Text& listed : TaskNames(run_directory)) {
    if (text::EqualsIgnoreCase(listed, name)) return std::move(listed);
  }
  return std::nullopt;
}

std::string CheckNewTaskName(const std::filesystem::path& run_directory, const Text& name) {
  if (name.empty()) return "a task needs a name";
  if (IsBlank(name.front()) || IsBlank(name.back())) {
    return "a task name has no blanks at its ends";
  }
  const std::string utf8 = text::TextToUtf8(name);
  std::size_t characters = 0;
  // The test runs on UTF-8, where each byte of a multi-byte character is 0x80 or more and cannot
  // pass for "[" or "\"; in GB18030 a second byte can have those values. The unsigned type keeps
  // such bytes from being negative and so counting as control characters.
  for (unsigned char c : utf8) {
    // Continuation bytes (10xxxxxx) are not counted: "新a" is the four bytes E6 96 B0 61 and counts
    // as 2.
    if ((c & 0xC0) != 0x80) ++characters;
    if (c < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '/' || c == '\\' || c == '=') {
      return "a task name holds none of [ ] / \\ = or a control character";
    }
  }
  if (characters > kMostNameCharacters) return "a task name has at most 64 characters";
  if (FindTask(run_directory, name)) return "a task named " + utf8 + " exists already";
  return {};
}

Task ReadTask(const std::filesystem::path& run_directory, const Text& name,
              std::vector<Text>* problems) {
  Task task{.name = name};
  if (IsFirstTask(name)) {
    task.rules = ReadRules(run_directory, {}, problems);
    const AccountEntry entry = ReadAccountEntry(run_directory);
    task.blog = {.kind = entry.kind, .site = entry.site, .account = entry.account};
    task.category = SavedCategory(run_directory);
  } else {
    const std::filesystem::path file = TaskFile(run_directory);
    const Text section = SectionOf(name);
    task.rules = ReadRulesIn(run_directory, section, {}, problems);
    if (const std::optional<Text> kind = ReadValue(file, section, kKindKeyUtf8)) {
      // A missing or unknown kind leaves the task an emlog 6 blog.
      task.blog.kind = ui::BlogKindFromName(*kind).value_or(ui::BlogKind::kEmlog6);
    }
    task.blog.site = ReadValue(file, section, kSiteKeyUtf8).value_or(Text());
    task.blog.account = ReadValue(file, section, kAccountKeyUtf8).value_or(Text());
    task.category = SavedCategoryIn(run_directory, section);
  }
  // Set last, because both branches assign the whole rule set and would overwrite a key set
  // earlier.
  task.rules.task = TaskKey(name);
  return task;
}

bool WriteTaskRules(const std::filesystem::path& run_directory, const Text& name,
                    const scrape::Rules& rules, const std::optional<Text>& category) {
  if (IsFirstTask(name)) return WriteRules(run_directory, rules, category);
  return WriteRulesIn(run_directory, SectionOf(name), rules, category);
}

bool WriteTaskBlog(const std::filesystem::path& run_directory, const Text& name,
                   const TaskBlog& blog) {
  if (IsFirstTask(name)) return false;
  return WriteProfileStrings(
      TaskFile(run_directory), SectionOf(name),
      {{text::Utf8ToText(kKindKeyUtf8), std::string(ui::BlogKindName(blog.kind))},
       {text::Utf8ToText(kSiteKeyUtf8), EncodeProfileValue(blog.site)},
       {text::Utf8ToText(kAccountKeyUtf8), EncodeProfileValue(blog.account)}});
}

bool MakeTask(const std::filesystem::path& run_directory, const Text& name,
              const std::optional<Text>& from) {
  if (IsFirstTask(name)) return false;
  Task task{.name = name};
  // This replaces the whole task, its name included, so the writes below use `name` and not
  // task.name. The blog's password or API key is not copied.
  if (from) task = ReadTask(run_directory, *from);
  // The category box is empty ("") until a login lists the blog's categories.
  return WriteTaskRules(run_directory, name, task.rules, task.category.value_or(Text())) &&
         WriteTaskBlog(run_directory, name, task.blog);
}

bool RenameTask(const std::filesystem::path& run_directory, const Text& from, const Text& to) {
  // FindTask ignores case, so `from` need not be spelled as stored. Whether `to` is already taken
  // is not tested here.
  if (IsFirstTask(from) || IsFirstTask(to) || !FindTask(run_directory, from)) return false;
  return RenameProfileSection(TaskFile(run_directory), SectionOf(from), SectionOf(to));
}

bool RemoveTask(const std::filesystem::path& run_directory, const Text& name) {
  if (IsFirstTask(name) || !FindTask(run_directory, name)) return false;
  return RemoveProfileSection(TaskFile(run_directory), SectionOf(name));
}

}  // namespace ferrowick::account
