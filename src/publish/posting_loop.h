// The one posting loop for every kind of blog: the Results rows from the last
// to the first, each handed to the blog client, each outcome shown in the
// row's 状态 cell and the log, recorded in the history, and counted in the
// progress.
#pragma once

#include <string_view>

#include "publish/session.h"
#include "text/text.h"
#include "ui/blog_kind.h"

namespace ferrowick::publish {

// The 状态 cell of a post the blog took: "已发布" or "草稿", then " (id N)"
// when the blog named the article's id.
//   PostedStatus(false, "12") == Message("已发布 (id 12)")
//   PostedStatus(true, "") == Message("草稿")
text::Text PostedStatus(bool draft, std::string_view blog_id);

// Runs the whole posting run to the blog at `site` on the calling thread.
//
// The client (OpenBlogClient(kind)) is made first and reads its settings
// once; the row count is read once. With the run's rules saying 图片上传到博客
// (context.rules.upload_images) and a client that takes images
// (BlogClient::Images), one ImageStep serves the whole run: each row's
// Article carries it, so an image that several rows show is fetched and
// uploaded once. For each row from the last to the first:
// its record (Window::ArticleAt): title, content, source address and fetch
// outcome. A row a skip rule holds back (SkipReason with context.rules: an
// error page, a failed download, an empty title or content, 最少字数, 不得包含,
// 必须包含) is not sent: its cell reads "未发布：" + the reason and the log
// "跳过：" + title + the reason in brackets. With a history
// (context.open_history, opened once for the run) and the run's rules saying 跳过已发布
// (context.rules.skip_posted), a row
// it knows as posted to `site` is logged "已发布，跳过：" + title and not sent.
// After a fatal answer (PostResult::kSessionOver, kBlogRefusesMore) no row is
// sent: each is logged "文章发布失败：" + title and its cell set to "失败：" and
// that answer's reason. Otherwise the client posts it, dated k seconds after
// the run's publish time where k is how often the run sent that title before; a post that went out
// is recorded in the history; a post the blog took logs "正在发布：" + title
// and sets the cell to PostedStatus; a refusal logs "文章发布失败：" + title,
// then the reason, and sets the cell to "失败：" and the reason. The progress
// shows 0 of the rows when there are any, then after each row handled (sent,
// refused, skipped or not sent) the rows handled so far, and is hidden when
// the run ends. The run ends with "所有文章发布完成~！". Only the record's post
// status (its 状态 cell) is written. No retry. 发布间隔 (context.rules'
// PostingGap, seconds) waits that long before each post after the first one
// sent, reported as PostingWaiting once a second; a stop request
// (context.stop) during the wait ends the run there: PostingStopped with the
// rows it would still have sent, and no PostingDone. 每次最多发布
// (PostingLimit, 0: no limit) ends the run once that many rows were sent
// (taken or refused): PostingLimitReached with the rows it would still have
// sent, then PostingDone.
// Whatever the run throws ends it with one log line, "发布出错:" and the
// reason (ui::RunReported); the posts already sent stay sent. Each outcome is
// a run event of the window's Events() (PostingStarted, one PostDone a row,
// PostingDone, PostingEnded); the lines above are how the activity log
// renders them.
void RunClientPosting(PublishContext& context, ui::BlogKind kind, const text::Text& site);

}  // namespace ferrowick::publish
