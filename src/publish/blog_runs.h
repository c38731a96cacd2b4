// The login and the posting run as 登录 and 发帖测试 start them (and
// ferrowick-run's post step): the login speaks the kind selected in 博客类型,
// and the posting run the kind and site of the login that succeeded.
#pragma once

#include "publish/session.h"

namespace ferrowick::publish {

// The kind in 博客类型 is read when the login starts (RunClientLogin); a
// login that succeeds is kept in the session with that kind and its site.
bool RunBlogLogin(PublishContext& context);

// Posts with the session's login (SessionState::login): to the site it
// logged in to, as the kind it logged in as, whatever 博客类型 says now
// (RunClientPosting). Without a login (none yet, or the last one failed)
// logs "请先登录" and sends nothing.
void RunBlogPosting(PublishContext& context);

}  // namespace ferrowick::publish
