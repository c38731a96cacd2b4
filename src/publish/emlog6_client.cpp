#include "publish/emlog6_client.h"

#include <cstdint>
#include <ctime>
#include <utility>

#include "http/com_request.h"
#include "http/web_request.h"
#include "publish/admin_pages.h"
#include "publish/blog_clock.h"
#include "publish/form_encoding.h"
#include "publish/login.h"
#include "publish/page_text.h"
#include "publish/post_body.h"
#include "publish/save_answer.h"
#include "regex/regex.h"
#include "text/codecs.h"
#include "text/slicing.h"
#include "text/wipe.h"

namespace ferrowick::publish {

using text::Text;

Emlog6Client::Emlog6Client(ui::Window& window, Session& session, Text site, bool draft)
    : window_(window),
      session_(session),
      site_(std::move(site)),
      // The run posts all its rows the same way, as its rules said when it started.
      draft_(draft),
      // In the blog's time, as the blog reads it.
      publish_time_(BlogPublishTime(session.Snapshot().blog_utc_offset)),
      attachments_(session, site_) {}

LoginOutcome Emlog6Client::Login() {
  // The password, the login body and the copy the request sends are wiped
  // when the login ends, however it ends.
  ui::TypedCredentials typed = window_.Credentials();
  const Text account = typed.account;
  Text password = std::move(typed.secret);
  Text body = LoginBody(account, password);
  const text::ScopedWipe wipe_password{&password, &body, &typed.secret};

  // Each request is handed a copy of the session cookie text and merges what
  // its response set back into the session under the session's lock.
  Text cookies = session_.Snapshot().cookies;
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
  http::ComResponse login = http::ComRequest(site_ + Text(kLoginPath), login_options);
  session_.MergeCookies(login.returned_cookies.value_or(""));
  const int login_status = login.status_code.value_or(0);

  cookies = session_.Snapshot().cookies;
  http::ComRequestOptions admin_options;
  admin_options.method = http::kGet;
  admin_options.cookie_text = &cookies;
  admin_options.merge_cookies = false;
  http::ComResponse admin = http::ComRequest(site_ + Text(kAdminStartPath), admin_options);
  session_.MergeCookies(admin.returned_cookies.value_or(""));

  if (login_status != 302) {
    Text message = LoginMessage(admin.body, login.body);
    // A blog that never answered has no message: say why instead.
    if (message.empty()) message = login.failure_text.value_or(admin.failure_text.value_or(""));
    return {.logged_in = false, .message = std::move(message)};
  }

  // The Web request merges cookies only into a cookie text that is not empty.
  cookies = session_.Snapshot().cookies;
  const bool merge = !cookies.empty();
  http::WebRequestOptions write_options;
  write_options.method = http::kGet;
  write_options.cookie_text = &cookies;
  write_options.merge_cookies = false;
  http::WebResponse write = http::WebRequest(site_ + Text(kWritePath), write_options);
  const auto arrived = static_cast<std::int64_t>(std::time(nullptr));
  if (merge) session_.MergeCookies(write.returned_cookies.value_or(""));

  session_.SetToken(text::Between(write.text, kTokenStart, kTokenEnd));
  // The write page shows the blog's own time: the posts are dated in it.
  session_.SetBlogUtcOffset(BlogUtcOffset(WritePagePostdate(write.text), arrived));
  categories_.clear();
  regex::Regex regex;
  if (regex.Search(kCategoryPattern, write.text)) {
    for (int n = 1; n <= regex.MatchCount(); ++n) categories_.push_back(regex.SubMatchText(n, 1));
  }
  return {.logged_in = true, .message = {}};
}

PostOutcome Emlog6Client::Post(const Article& article) {
  const Text publish_time = LaterPublishTime(publish_time_, article.later_seconds);
  const Text category = CategoryId(window_.SelectedCategory());
  // The images first; without the step the content goes exactly as scraped.
  Text content = article.content;
  if (article.images) {
    const std::string content_utf8 = text::TextToUtf8(article.content);
    const std::string rewritten = article.images->Rewrite(content_utf8);
    if (rewritten != content_utf8) content = text::Utf8ToText(rewritten);
  }

  // One consistent copy of the session per post; the cookies the answer
  // sets are merged back under the session's lock.
  SessionState state = session_.Snapshot();
  const PostForm form = BuildPostForm({.title = article.title,
                                       .content = content,
                                       .category_id = category,
                                       .publish_time = publish_time,
                                       .token = state.token,
                                       .draft = draft_});
  http::ComRequestOptions options;
  options.method = http::kPost;
  options.post_bytes = form.body;  // already the UTF-8 the blog reads
  options.cookie_text = &state.cookies;
  options.header_text = PostHeaderText(form.boundary);
  options.no_redirect = true;
  options.merge_cookies = false;
  http::ComResponse answer = http::ComRequest(site_ + Text(kSavePath), options);
  session_.MergeCookies(answer.returned_cookies.value_or(""));

  PostOutcome outcome;
  outcome.sent = SentPost{.category = category,
                          .publish_time = publish_time,
                          .status_code = answer.status_code.value_or(0)};
  SaveVerdict verdict = ReadSaveAnswer(answer, draft_);
  switch (verdict.outcome) {
    case SaveOutcome::kPublished:
      outcome.result = PostResult::kPublished;
      break;
    case SaveOutcome::kDraft:
      outcome.result = PostResult::kDraft;
      break;
    case SaveOutcome::kSessionExpired:
      outcome.result = PostResult::kSessionOver;
      break;
    case SaveOutcome::kFailed:
      outcome.result = PostResult::kFailed;
      break;
  }
  outcome.reason = std::move(verdict.reason);
  return outcome;
}

}  // namespace ferrowick::publish
