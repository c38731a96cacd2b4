// The fixed texts of the blog's administration pages that the login and the
// posting rely on: paths, header lines, markers and the messages they show.
// Texts are written in UTF-8; the Chinese ones are shown through
// text::Message, which converts them to Text.
#pragma once

#include <string_view>

#include "text/codecs.h"
#include "text/text.h"

namespace ferrowick::publish {

inline constexpr std::string_view kLoginPath = "/admin/index.php?action=login";
inline constexpr std::string_view kAdminStartPath = "/admin/";
inline constexpr std::string_view kWritePath = "/admin/write_log.php";
inline constexpr std::string_view kSavePath = "/admin/save_log.php?action=add";

// The browser the login post and every article post claim to be.
inline constexpr std::string_view kChromeUserAgentLine =
    "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
    "Gecko) Chrome/87.0.4280.66 Safari/537.36";

// The alert box of the login page: the message stands between these.
inline constexpr std::string_view kAlertStart =
    "<button type=\"button\" class=\"close\" data-dismiss=\"alert\" aria-label=\"Close\"><span "
    "aria-hidden=\"true\">&times;</span></button>";
inline constexpr std::string_view kAlertEnd = "</div>";

// The write page's hidden token input: the token stands between these.
inline constexpr std::string_view kTokenStart = "<input name=\"token\" id=\"token\" value=\"";
inline constexpr std::string_view kTokenEnd = "\"";

// One category option of the write page; group 1 is its id.
inline constexpr std::string_view kCategoryPattern = "<option value=\"(.*?)\" >(.*?)</option>";

inline constexpr std::string_view kLoginSucceeded = "登录成功";
inline constexpr std::string_view kPosting = "正在发布：";
inline constexpr std::string_view kPostFailed = "文章发布失败：";
inline constexpr std::string_view kAllPosted = "所有文章发布完成~！";
// Followed by the title: 跳过已发布 is ticked and this blog already took the row.
inline constexpr std::string_view kAlreadyPosted = "已发布，跳过：";
// The one line a login or a posting run that ended by an exception leaves,
// then the reason.
inline constexpr std::string_view kLoginError = "登录出错:";
inline constexpr std::string_view kPostingError = "发布出错:";

}  // namespace ferrowick::publish
