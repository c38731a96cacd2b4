// The posting run: every Results row, from the last to the first, posted to
// the blog's save page as one multipart form, each outcome logged.
#pragma once

#include "publish/session.h"

namespace ferrowick::publish {

// Runs the whole posting run on the calling thread.
//
// One publish time (DateTimeStyle::kDateSpaceTime) is taken before the first post; the
// row count is read once. For each row from the last to the first: title and
// content from the "标题" and "内容" columns, the category id of 组合框1 read
// afresh, the post body built from the template, and one POST to the save
// page with redirects off, using the session's site, cookies and token as
// they are at that moment. Status 302 logs "正在发布：" and the title, any
// other status "文章发布失败：" and the title; the run ends with
// "所有文章发布完成~！". No pause and no retry between posts. With a history
// (context.open_history, opened once for the run) every answer is recorded,
// and with 跳过已发布 ticked a row it knows as posted to this site with 302 is
// logged "已发布，跳过：" + title and not sent. Whatever the run
// throws ends it with one log line, "发布出错:" and the reason
// (ui::RunLogged); the posts already sent stay sent.
void RunPosting(PublishContext& context);

}  // namespace ferrowick::publish
