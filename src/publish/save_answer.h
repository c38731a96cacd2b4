// What the blog's save page said about one post: saved (published or as a
// draft), refused with a reason, or answered with the login form because the
// session has expired.
#pragma once

#include <cstddef>

#include "http/com_request.h"
#include "publish/admin_pages.h"
#include "text/text.h"

namespace ferrowick::publish {

enum class SaveOutcome {
  kPublished,       // 302: the post is on the blog
  kDraft,           // 302 to the draft list: the post is kept hidden, as a draft
  kFailed,          // anything else; `reason` says why
  kSessionExpired,  // the login form: nothing was saved, and no later post will be
};

struct SaveVerdict {
  SaveOutcome outcome = SaveOutcome::kFailed;
  text::Text reason;  // kFailed and kSessionExpired only
};

// Reads the save page's answer to a post sent with `draft` set or not.
//
// Status 302 is a saved post: with `draft`, one whose Location holds
// "admin_log.php?pid=draft" is a draft, and any other 302 a published post
// (the blog took the post but did not keep it hidden, and says so by sending
// the browser to the post list; the status column shows which). Without
// `draft` every 302 is a published post. Any other answer is a failure, its
// reason read in this order:
//   - status 0 (no answer): the request's failure text ("711 发送请求失败!");
//   - a body (UTF-8) holding the login form: kSessionExpired, reason
//     "登录已失效，请重新登录";
//   - a body holding the blog's error box: its message (the main division's
//     text from its first paragraph up to the paragraph of the link back),
//     tags removed, put on one line (OneLine), white space trimmed, cut to
//     kSaveReasonChars characters
//     (the token error gives "权限不足，token error");
//   - otherwise the status code ("500").
SaveVerdict ReadSaveAnswer(const http::ComResponse& answer, bool draft);

// The message of the blog's error box in `page` (Text), read as above and cut
// to `max_chars` characters; empty when the page holds no error box or its
// message is empty.
text::Text ErrorBoxMessage(std::string_view page, std::size_t max_chars = kSaveReasonChars);

}  // namespace ferrowick::publish
