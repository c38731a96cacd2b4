#include "publish/login.h"

#include <cstdint>
#include <ctime>
#include <utility>

#include "http/com_request.h"
#include "http/web_request.h"
#include "publish/admin_pages.h"
#include "publish/blog_clock.h"
#include "publish/form_encoding.h"
#include "publish/page_text.h"
#include "regex/regex.h"
#include "text/codecs.h"
#include "text/slicing.h"
#include "text/text.h"
#include "text/wipe.h"
#include "ui/log.h"

namespace ferrowick::publish {
namespace {

using text::Text;

Text AlertText(std::string_view body) {
  return text::Between(text::UrlDecode(body, true), kAlertStart, kAlertEnd);
}

}  // namespace

Text LoginMessage(std::string_view admin_page_body, std::string_view login_answer_body) {
  Text message = AlertText(admin_page_body);
  if (message.empty()) message = AlertText(login_answer_body);
  const Text trimmed = TrimWhiteSpace(message);
  return trimmed.substr(0, text::CharactersLength(trimmed, kLoginMessageChars));
}

namespace {

// The login itself; RunLogin runs it inside its exception boundary.
bool Login(PublishContext& context) {
  ui::Window& window = *context.window;
  Session& session = *context.session;
  regex::Regex regex;

  const Text account = window.FieldText(ui::kFieldAccount);
  const Text site = session.Snapshot().site;
  // The password, the login body and the copy the request sends are wiped
  // when the login ends, however it ends.
  Text password = window.FieldText(ui::kFieldPassword);
  Text body = LoginBody(account, password);
  const text::ScopedWipe wipe_password{&password, &body};

  // Each request is handed a copy of the session cookie text and merges what
  // its response set back into the session under the session's lock.
  Text cookies = session.Snapshot().cookies;
  http::ComRequestOptions login_options;
  login_options.method = http::kPost;
  // The body is ASCII (form-encoded), so its bytes are its UTF-8 form: sent
  // as they are, the request makes no converted copy of the password.
  login_options.post_bytes = body;
  const text::ScopedWipe wipe_post{&*login_options.post_bytes};
  login_options.cookie_text = &cookies;
  login_options.header_text = Text(kChromeUserAgentLine);
  login_options.no_redirect = true;
  login_options.merge_cookies = false;
  http::ComResponse login = http::ComRequest(site + Text(kLoginPath), login_options);
  session.MergeCookies(login.returned_cookies.value_or(""));
  const int login_status = login.status_code.value_or(0);

  cookies = session.Snapshot().cookies;
  http::ComRequestOptions admin_options;
  admin_options.method = http::kGet;
  admin_options.cookie_text = &cookies;
  admin_options.merge_cookies = false;
  http::ComResponse admin = http::ComRequest(site + Text(kAdminStartPath), admin_options);
  session.MergeCookies(admin.returned_cookies.value_or(""));

  window.ShowStatusLabel();
  if (login_status != 302) {
    Text message = LoginMessage(admin.body, login.body);
    // A blog that never answered has no message: say why instead.
    if (message.empty()) message = login.failure_text.value_or(admin.failure_text.value_or(""));
    window.SetStatusText(message);
    ui::AppendLog(window, message);
    return false;
  }

  // The Web request merges cookies only into a cookie text that is not empty.
  cookies = session.Snapshot().cookies;
  const bool merge = !cookies.empty();
  http::WebRequestOptions write_options;
  write_options.method = http::kGet;
  write_options.cookie_text = &cookies;
  write_options.merge_cookies = false;
  http::WebResponse write = http::WebRequest(site + Text(kWritePath), write_options);
  const auto arrived = static_cast<std::int64_t>(std::time(nullptr));
  if (merge) session.MergeCookies(write.returned_cookies.value_or(""));

  session.SetToken(text::Between(write.text, kTokenStart, kTokenEnd));
  // The write page shows the blog's own time: the posts are dated in it.
  session.SetBlogUtcOffset(BlogUtcOffset(WritePagePostdate(write.text), arrived));
  if (regex.Search(kCategoryPattern, write.text)) {
    for (int n = 1; n <= regex.MatchCount(); ++n) window.AddCategory(regex.SubMatchText(n, 1));
  }
  // Only now, with the token and the categories in place, can a post that
  // starts on seeing this line succeed.
  window.SetStatusText(text::Message(kLoginSucceeded));
  ui::AppendLog(window, text::Message(kLoginSucceeded));
  return true;
}

}  // namespace

bool RunLogin(PublishContext& context) {
  bool logged_in = false;
  ui::RunLogged(*context.window, text::Message(kLoginError), [&] { logged_in = Login(context); });
  return logged_in;
}

}  // namespace ferrowick::publish
