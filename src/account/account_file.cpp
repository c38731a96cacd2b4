#include "account/account_file.h"

#include <string>
#include <utility>
#include <vector>

#include "account/profile_file.h"
#include "account/saved_password.h"
#include "text/codecs.h"
#include "text/slicing.h"
#include "ui/blog_kind.h"
#include "ui/log.h"

namespace ferrowick::account {

using text::Text;

namespace {

constexpr std::string_view kFileName = "user.ini";
constexpr std::string_view kSectionUtf8 = "账号";
constexpr std::string_view kKeyUtf8 = "密码";
// The blog kind's own key beside it: "emlog6" or "emlog-pro" (ui::BlogKindName).
constexpr std::string_view kKindKeyUtf8 = "博客类型";
// A kind name is a few ASCII letters.
constexpr std::size_t kKindBuffer = 64;
constexpr std::string_view kAccountSeparator = "----";
constexpr std::string_view kSiteSeparator = "====";
constexpr std::string_view kSaveFailed = "账号保存失败：";
// The value is read through a buffer of this many bytes.
constexpr std::size_t kValueBuffer = 10240;

std::filesystem::path AccountFile(const std::filesystem::path& run_directory) {
  return run_directory / kFileName;
}

}  // namespace

void SaveAccount(ui::Window& window, const std::filesystem::path& run_directory) {
  const Text account = window.FieldText(ui::kFieldAccount);
  Text password = window.FieldText(ui::kFieldPassword);
  const Text site = window.FieldText(ui::kFieldSite);
  const ui::BlogKind kind = ui::SelectedBlogKind(window);
  // For emlog pro the password field holds the API key, saved as a secret of
  // its own: the emlog 6 password stays as it was. No service: nothing
  // stored, nothing said.
  if (kind == ui::BlogKind::kEmlogPro) {
    StoreSavedApiKey(password);
  } else {
    StoreSavedPassword(password);
  }
  password.assign(password.size(), '\0');
  const Text value = account + Text(kAccountSeparator) + Text(kSiteSeparator) + site;
  const std::filesystem::path file = AccountFile(run_directory);
  const Text section = text::Utf8ToText(kSectionUtf8);
  std::vector<std::pair<std::string, std::string>> entries = {{text::Utf8ToText(kKeyUtf8), value}};
  // A file without the kind's key is an emlog 6 account: an emlog 6 login
  // leaves such a file as it always was, and writes the key only to replace
  // one written before.
  const Text kind_key = text::Utf8ToText(kKindKeyUtf8);
  if (kind != ui::BlogKind::kEmlog6 || !ReadProfileString(file, section, kind_key, kKindBuffer).empty()) {
    entries.emplace_back(kind_key, Text(ui::BlogKindName(kind)));
  }
  // A file that cannot be written is said in the log: the next start would
  // otherwise show an account other than the one just logged in with.
  const std::error_code error = WriteProfileStringsWithReason(file, section, entries);
  if (error) {
    ui::AppendLog(window, text::Message(kSaveFailed) +
                              text::Utf8ToText(file.string() + ": " + error.message()));
  }
}

AccountEntry ReadAccountEntry(const std::filesystem::path& run_directory) {
  const Text value = ReadProfileString(AccountFile(run_directory), text::Utf8ToText(kSectionUtf8),
                                       text::Utf8ToText(kKeyUtf8), kValueBuffer);
  AccountEntry entry;
  entry.account = text::LeftOf(value, kAccountSeparator);
  entry.password = text::Between(value, kAccountSeparator, kSiteSeparator);
  entry.site = text::RightOf(value, kSiteSeparator);
  // No kind written (a file from before the choice existed) or one unknown:
  // emlog 6.
  entry.kind =
      ui::BlogKindFromName(ReadProfileString(AccountFile(run_directory),
                                             text::Utf8ToText(kSectionUtf8),
                                             text::Utf8ToText(kKindKeyUtf8), kKindBuffer))
          .value_or(ui::BlogKind::kEmlog6);
  // A file of the older layout holds the password itself. The saved password
  // belongs to an entry that has the account separator: a missing file, an
  // empty value or one without "----" has no password at all.
  entry.uses_saved_password =
      entry.password.empty() && text::FindForward(value, kAccountSeparator) > 0;
  return entry;
}

void LoadAccount(ui::Window& window, const std::filesystem::path& run_directory) {
  AccountEntry entry = ReadAccountEntry(run_directory);
  if (entry.kind == ui::BlogKind::kEmlogPro) {
    entry.password = LoadSavedApiKey().value_or(Text());
  } else if (entry.uses_saved_password) {
    entry.password = LoadSavedPassword().value_or(Text());
  }
  window.SetChoiceIndex(ui::kChoiceBlogKind, static_cast<int>(entry.kind));
  window.SetFieldText(ui::kFieldAccount, entry.account);
  window.SetFieldText(ui::kFieldPassword, entry.password);
  window.SetFieldText(ui::kFieldSite, entry.site);
}

}  // namespace ferrowick::account
