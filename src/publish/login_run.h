// The one login run for every kind of blog: the client's login, then the
// categories into 组合框1 and "登录成功", or the blog's reason, in the label
// and the log; the session remembers the login that succeeded.
#pragma once

#include "publish/session.h"
#include "ui/blog_kind.h"

namespace ferrowick::publish {

// Runs the whole login on the calling thread; true when it succeeded.
//
// The site is the session's at the start. The session's login is cleared
// first, so a login that fails leaves none; OpenBlogClient(kind) runs the
// requests. On failure the label and the log show the client's message; on
// success each category id is appended to 组合框1 (the selection is not
// changed), the session keeps the kind and the site (SessionState::login),
// and only then do the label and the log say "登录成功". Whatever the
// login throws ends it with one log line, "登录出错:" and the reason
// (ui::RunReported), and leaves no login. The outcome is a run event of the
// window's Events() (LoginSucceeded, LoginFailed, RunFailed); the log's
// lines are how the activity log renders it.
bool RunClientLogin(PublishContext& context, ui::BlogKind kind);

}  // namespace ferrowick::publish
