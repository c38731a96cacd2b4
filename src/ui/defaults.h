// Default texts of the main window's fields, as UTF-8 (the window's own
// encoding); the rule defaults point at the sample source site on loopback.
#pragma once

#include <string_view>
#include <utility>

#include "ui/window.h"

namespace ferrowick::ui {

inline constexpr std::pair<std::string_view, std::string_view> kFieldDefaults[] = {
    {kFieldSite, ""},
    {kFieldAccount, ""},
    {kFieldPassword, ""},
    {kFieldThreadCount, "5"},
    {kFieldTarget, "http://127.0.0.1:18631/news/list.html"},
    {kFieldPageCount, "1"},
    {kFieldLinkPrefix, "http://127.0.0.1:18631"},
    {kFieldContentBefore, "<div class=\"article-content\">"},
    {kFieldContentAfter, "</div>"},
    {kFieldImagePath, "<img src=\"/uploads"},
    {kFieldImageReplacement, "<img src=\"http://127.0.0.1:18631/uploads"},
    {kFieldTitleBefore, "<h1 class=\"article-title\">"},
    {kFieldTitleAfter, "</h1>"},
};

}  // namespace ferrowick::ui
