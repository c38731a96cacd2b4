// The admin login: posts account and password to the blog's login page, shows
// the outcome in 标签_状态 and the log, and on success reads the form token and
// the category ids from the write page.
#pragma once

#include "publish/session.h"

namespace ferrowick::publish {

// Runs the whole login on the calling thread; true when the login succeeded.
bool RunLogin(PublishContext& context);

}  // namespace ferrowick::publish
