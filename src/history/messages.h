// The texts the history shows, in UTF-8 (shown through text::Message); each
// is followed by SQLite's reason, such as "database is locked".
#pragma once

#include <string_view>

namespace ferrowick::history {

inline constexpr std::string_view kOpenFailed = "历史记录无法打开，本次不跳过也不记录：";
inline constexpr std::string_view kWriteFailed = "历史记录写入失败，本次不再记录：";
inline constexpr std::string_view kReadFailed = "历史记录读取失败，本次不跳过：";

}  // namespace ferrowick::history
