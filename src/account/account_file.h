// The Account file "user.ini" in the run directory: section "账号", key "密码",
// value account + "----" + password part + "====" + site. The password itself
// lives in the desktop's Secret Service; the file keeps an empty password part.
// The blog kind 博客类型 has a key of its own in the same section, "博客类型",
// valued "emlog6" or "emlog-pro"; for emlog pro the password field holds the
// API key, kept in the Secret Service as an item of its own.
#pragma once

#include <filesystem>

#include "text/text.h"
#include "ui/blog_kind.h"
#include "ui/window.h"

namespace ferrowick::account {

// Login click: saves the password (or, for emlog pro, the API key) and writes
// the packed value from the account, password and site fields, and the kind.
// A file that cannot be written is logged: "账号保存失败：" + the file and the
// reason.
void SaveAccount(ui::Window& window, const std::filesystem::path& run_directory);

// What the file holds, read without asking the Secret Service.
struct AccountEntry {
  text::Text account;
  text::Text password;  // the password part: empty but for a file of the older layout
  text::Text site;
  // The saved kind; emlog 6 when none is written.
  ui::BlogKind kind = ui::BlogKind::kEmlog6;
  // The entry has the account separator and an empty password part, so its
  // password is the one saved in the Secret Service.
  bool uses_saved_password = false;
};
AccountEntry ReadAccountEntry(const std::filesystem::path& run_directory);

// Window creation: selects the saved kind (emlog 6 when none is written) and
// fills the account, password (or API key) and site fields from the file, the
// password from the Secret Service when the entry says so, the API key of an
// emlog pro blog always from there.
void LoadAccount(ui::Window& window, const std::filesystem::path& run_directory);

}  // namespace ferrowick::account
