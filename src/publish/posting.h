// The posting run: every Results row, from the last to the first, posted to
// the blog's save page as one multipart form, each outcome logged.
#pragma once

#include "publish/session.h"

namespace ferrowick::publish {

// Runs the whole posting run on the calling thread.
//
// One publish time, "YYYY-MM-DD HH:MM:SS" in the blog's time when the login
// learnt its offset from UTC (BlogPublishTime), is taken before the first
// post; the row count and the 存为草稿 box are read once. For each row from the
// last to the first: title and content from the "标题" and "内容" columns, the
// category id of 组合框1 read afresh, the post form built field by field with
// a fresh boundary (BuildPostForm; a draft when the box was ticked), and one
// POST to the save page with redirects off, using the session's site, cookies
// and token as they are at that moment. The answer (ReadSaveAnswer) decides:
// a saved post logs "正在发布：" and the title and sets the row's 状态 cell to
// "已发布" or "草稿"; a refusal logs "文章发布失败：" and the title, then a line
// with the reason, and sets the cell to "失败：" and the reason. The login form
// (an expired session) is such a refusal with the reason
// "登录已失效，请重新登录"; every row after it is not sent, logged with
// "文章发布失败：" and its title and marked with the same reason. The run ends
// with "所有文章发布完成~！". No pause and no retry between posts. Columns 0–2
// are only read. With a history (context.open_history, opened once for the
// run) every answer is recorded, and with 跳过已发布 ticked a row it knows as
// posted to this site with 302 is logged "已发布，跳过：" + title and not sent. Whatever the run throws ends it with one log line,
// "发布出错:" and the reason (ui::RunLogged); the posts already sent stay sent.
void RunPosting(PublishContext& context);

}  // namespace ferrowick::publish
