// The admin login: posts account and password to the blog's login page, shows
// the outcome in 标签_状态 and the log, and on success reads the form token and
// the category ids from the write page.
#pragma once

#include <cstddef>
#include <string_view>

#include "publish/session.h"
#include "text/text.h"

namespace ferrowick::publish {

// The most characters of a blog's message shown in the label and the log.
inline constexpr std::size_t kLoginMessageChars = 200;

// Runs the whole login on the calling thread; true when the login succeeded
// (the login post answered 302) and the write page was read.
//
// Reads 编辑框_账号 and 编辑框_密码 from the window and the site from the
// session. The login post goes out with redirects off and the Chrome
// user-agent line; then the admin start page is read; on status 302 the write
// page's token replaces the session's form token, the blog's offset from UTC
// that its postdate field shows (BlogUtcOffset, empty when it shows none)
// replaces the session's, its category ids are
// appended to 组合框1 (the selection is not changed), and only then do the
// label and the log say "登录成功". Otherwise the label and the log show the
// blog's message (LoginMessage), or, when it is empty because a request got
// no answer, that request's numbered failure text ("711 发送请求失败!").
// Every response's cookies are merged into the session cookie text. The
// password goes nowhere but into the login body. Whatever the login throws
// ends it with one log line, "登录出错:" and the reason (ui::RunLogged).
bool RunLogin(PublishContext& context);

// The message of a failed login: the alert text of the admin start page, or,
// when that page has none, of the login post's own answer (a blog answers a
// failed login there and keeps no alert for a later page). Each page is
// percent-decoded from UTF-8 to Text first; the text between the alert's
// close button and "</div>" is taken, with white space (ASCII spaces, tabs,
// CR, LF and full-width spaces) cut off both ends, and the rest cut to its
// first kLoginMessageChars characters (never inside one). Empty when neither
// page holds an alert.
text::Text LoginMessage(std::string_view admin_page_body, std::string_view login_answer_body);

}  // namespace ferrowick::publish
