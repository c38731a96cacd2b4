// The login to an emlog pro blog through its REST API: the categories into
// 组合框1, and one read that needs the key, so that a wrong key or a blog
// whose API is switched off is told at the login, not at the first post.
#pragma once

#include "publish/session.h"

namespace ferrowick::publish::pro {

// Runs the whole login on the calling thread; true when both calls answered:
// the login run (RunClientLogin) with the emlog pro client (ProClient::Login),
// the blog the session's site. When either call is refused, the label and the
// log show its reason ("auth error", "api is closed", "711 发送请求失败!") and
// nothing is added to 组合框1.
bool RunProLogin(PublishContext& context);

}  // namespace ferrowick::publish::pro
