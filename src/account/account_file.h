// The Account file "user.ini" in the run directory: section "账号", key "密码",
// value account + "----" + password part + "====" + site. The password itself
// lives in the desktop's Secret Service; the file keeps an empty password part.
#pragma once

#include <filesystem>

#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::account {

// Login click: saves the password and writes the packed value from the
// account, password and site fields.
void SaveAccount(ui::Window& window, const std::filesystem::path& run_directory);

// What the file holds, read without asking the Secret Service.
struct AccountEntry {
  text::Text account;
  text::Text password;  // the password part: empty but for a file of the older layout
  text::Text site;
  // The entry has the account separator and an empty password part, so its
  // password is the one saved in the Secret Service.
  bool uses_saved_password = false;
};
AccountEntry ReadAccountEntry(const std::filesystem::path& run_directory);

// Window creation: fills the account, password and site fields from the file,
// the password from the Secret Service when the entry says so.
void LoadAccount(ui::Window& window, const std::filesystem::path& run_directory);

}  // namespace ferrowick::account
