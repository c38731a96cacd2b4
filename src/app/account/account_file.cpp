#include "app/account/account_file.h"

namespace ferrowick::app {

// Placeholders until the Account file lands.
void SaveAccount(ui::Window&, const std::filesystem::path&) {}
void LoadAccount(ui::Window&, const std::filesystem::path&) {}

}  // namespace ferrowick::app
