// The login to an emlog pro blog through its REST API: the categories into
// 组合框1, and one read that needs the key, so that a wrong key or a blog
// whose API is switched off is told at the login, not at the first post.
#pragma once

#include "publish/session.h"

namespace ferrowick::publish::pro {

// Runs the whole login on the calling thread; true when both calls answered.
//
// The key is 编辑框_密码 (spaces cut off both ends; 编辑框_账号 is not used), the
// blog the session's site. First the category list (sort_list), then the draft
// list (draft_list), each a signed GET. When either is refused, the label and
// the log show its reason ("auth error", "api is closed", "711 发送请求失败!")
// and nothing is added to 组合框1. When both answered, each category's id
// (its "sid", in the blog's order) is appended to 组合框1 as the emlog 6 login
// appends its option values (the selection is not changed), and only then do
// the label and the log say "登录成功". Whatever the login throws ends it
// with one log line, "登录出错:" and the reason (ui::RunLogged).
bool RunProLogin(PublishContext& context);

}  // namespace ferrowick::publish::pro
