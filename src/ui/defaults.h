// Default texts of the main window's fields that are no rules, as UTF-8 (the
// window's own encoding). The rule fields' defaults are in the rules table
// (scrape/rule_table.h).
#pragma once

#include <string_view>
#include <utility>

#include "ui/window.h"

namespace ferrowick::ui {

inline constexpr std::pair<std::string_view, std::string_view> kFieldDefaults[] = {
    {kFieldSite, ""},
    {kFieldAccount, ""},
    {kFieldPassword, ""},
};

}  // namespace ferrowick::ui
