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

// Runs the whole emlog 6 login on the calling thread; true when the login
// succeeded (the login post answered 302) and the write page was read: the
// login run (RunClientLogin) with the emlog 6 client (Emlog6Client::Login),
// the site from the session.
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
