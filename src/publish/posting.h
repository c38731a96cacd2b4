// The posting run to an emlog 6 blog: every Results row, from the last to the
// first, posted to the blog's save page as one multipart form, each outcome
// logged.
#pragma once

#include "publish/session.h"

namespace ferrowick::publish {

// Runs the whole posting run on the calling thread: the posting loop
// (RunClientPosting) with the emlog 6 client (Emlog6Client) to the session's
// site, with the session's cookies and token as they are at each post. The
// login form (an expired session) stops the sending with the reason
// "登录已失效，请重新登录"; a row posted before to this site with 302 is
// skipped when the run's rules say 跳过已发布
// (context.rules.skip_posted).
void RunPosting(PublishContext& context);

}  // namespace ferrowick::publish
