#include "account/account_file.h"

#include "account/profile_file.h"
#include "account/saved_password.h"
#include "text/codecs.h"
#include "text/slicing.h"

namespace ferrowick::account {

using text::Text;

namespace {

constexpr std::string_view kFileName = "user.ini";
constexpr std::string_view kSectionUtf8 = "账号";
constexpr std::string_view kKeyUtf8 = "密码";
constexpr std::string_view kAccountSeparator = "----";
constexpr std::string_view kSiteSeparator = "====";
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
  StoreSavedPassword(password);  // no service: nothing stored, nothing said
  password.assign(password.size(), '\0');
  const Text value = account + Text(kAccountSeparator) + Text(kSiteSeparator) + site;
  WriteProfileString(AccountFile(run_directory), text::Utf8ToText(kSectionUtf8),
                     text::Utf8ToText(kKeyUtf8), value);  // an unwritable file is not reported
}

AccountEntry ReadAccountEntry(const std::filesystem::path& run_directory) {
  const Text value = ReadProfileString(AccountFile(run_directory), text::Utf8ToText(kSectionUtf8),
                                       text::Utf8ToText(kKeyUtf8), kValueBuffer);
  AccountEntry entry;
  entry.account = text::LeftOf(value, kAccountSeparator);
  entry.password = text::Between(value, kAccountSeparator, kSiteSeparator);
  entry.site = text::RightOf(value, kSiteSeparator);
  // A file of the older layout holds the password itself. The saved password
  // belongs to an entry that has the account separator: a missing file, an
  // empty value or one without "----" has no password at all.
  entry.uses_saved_password =
      entry.password.empty() && text::FindForward(value, kAccountSeparator) > 0;
  return entry;
}

void LoadAccount(ui::Window& window, const std::filesystem::path& run_directory) {
  AccountEntry entry = ReadAccountEntry(run_directory);
  if (entry.uses_saved_password) entry.password = LoadSavedPassword().value_or(Text());
  window.SetFieldText(ui::kFieldAccount, entry.account);
  window.SetFieldText(ui::kFieldPassword, entry.password);
  window.SetFieldText(ui::kFieldSite, entry.site);
}

}  // namespace ferrowick::account
