// The kind of blog the login and the posting run speak to, as the choice box
// 博客类型 holds it: emlog 6 through its admin pages (the default), or emlog
// pro 2.x through its REST API with an API key.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "ui/window.h"

namespace ferrowick::ui {

// The values are the items' indexes in 博客类型.
enum class BlogKind {
  kEmlog6 = 0,
  kEmlogPro = 1,
};

// The items of 博客类型 in order (UTF-8): short enough to read in the box.
inline constexpr std::array<std::string_view, 2> kBlogKindCaptions = {"emlog 6", "emlog pro"};

// Each item's tooltip (UTF-8): the kind and how the program speaks to it.
inline constexpr std::array<std::string_view, 2> kBlogKindDescriptions = {"emlog 6（后台表单）",
                                                                          "emlog pro（REST API）"};

// The kind's name where it is written down (the Account file, the command line).
inline constexpr std::string_view BlogKindName(BlogKind kind) {
  return kind == BlogKind::kEmlogPro ? "emlog-pro" : "emlog6";
}

// The kind a written name stands for; nullopt for any other text.
//   BlogKindFromName("emlog-pro") == BlogKind::kEmlogPro
inline constexpr std::optional<BlogKind> BlogKindFromName(std::string_view name) {
  if (name == "emlog6") return BlogKind::kEmlog6;
  if (name == "emlog-pro") return BlogKind::kEmlogPro;
  return std::nullopt;
}

// The kind selected in 博客类型: emlog pro only when its item is selected,
// emlog 6 otherwise (nothing selected, or a window without the box).
inline BlogKind SelectedBlogKind(Window& window) {
  return window.ChoiceIndex(kChoiceBlogKind) == static_cast<int>(BlogKind::kEmlogPro)
             ? BlogKind::kEmlogPro
             : BlogKind::kEmlog6;
}

}  // namespace ferrowick::ui
