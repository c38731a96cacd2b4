// The Account file "user.ini" in the run directory: section "账号", key "密码",
// value account + "----" + password part + "====" + site. The password itself
// lives in the desktop's Secret Service; the file keeps an empty password part.
#pragma once

#include <filesystem>

#include "ui/window.h"

namespace ferrowick::account {

// Login click: saves the password and writes the packed value from the
// account, password and site fields.
void SaveAccount(ui::Window& window, const std::filesystem::path& run_directory);

// Window creation: fills the account, password and site fields from the file.
void LoadAccount(ui::Window& window, const std::filesystem::path& run_directory);

}  // namespace ferrowick::account
