// The posting run to an emlog pro blog through its REST API: every Results
// row, from the last to the first, posted as one signed article_post form,
// each outcome logged and shown in the row's 状态 cell.
#pragma once

#include <string>
#include <string_view>

#include "publish/session.h"
#include "text/text.h"

namespace ferrowick::publish::pro {

// What one article carries (UTF-8, sent as it is: the blog stores utf8mb4).
struct ArticleFields {
  std::string_view title;
  std::string_view content;
  std::string_view category_id;
  std::string_view publish_time;
  bool draft = false;
};

// The form-encoded fields of article_post after the signed ones: title,
// content, sort_id, post_date and draft ("y" for a draft, else "n").
//   ArticleFormFields({"T", "<p>x</p>", "2", "2024-05-06 07:08:09", false}) ==
//       "title=T&content=%3Cp%3Ex%3C%2Fp%3E&sort_id=2&post_date=2024-05-06+07%3A08%3A09&draft=n"
std::string ArticleFormFields(const ArticleFields& fields);

// The status cell of a post the blog took: "已发布" or "草稿", then " (id N)"
// when the answer named the article's id.
//   PostedStatus(false, "12") == Message("已发布 (id 12)")
text::Text PostedStatus(bool draft, std::string_view article_id);

// Runs the whole posting run on the calling thread.
//
// As the emlog 6 run: one publish time (ZonedPublishTime), the row count, 存为草稿 and
// 图片上传到博客 read once; the key (编辑框_密码) and the site read once at
// the start; rows from the last to the first, the category of 组合框1 read
// afresh for each. A title of more than 512 characters is refused before
// sending. With 图片上传到博客 ticked, the content's images are uploaded first
// (ImageUploads). A post counts as done only for HTTP 200 JSON with code 0:
// "正在发布：" and the title, and the cell PostedStatus. Anything else logs
// "文章发布失败：" and the title, then the reason, and sets the cell to "失败："
// and the reason. The unregistered-install limit ("未注册的版本") is logged
// once; every row after it is not sent, logged with "文章发布失败：" and its
// title and marked with the same reason. With a history (context.open_history,
// opened once for the run) every answer is recorded, a post the blog took
// (code 0) with the status 302 as on the admin-page path and any other with
// its HTTP status; with 跳过已发布 ticked a row it knows as posted to this site
// is logged "已发布，跳过：" + title and not sent (its images not uploaded).
// The run ends with "所有文章发布完成~！". Whatever it throws ends it with "发布出错:" and the reason (ui::RunLogged).
void RunProPosting(PublishContext& context);

}  // namespace ferrowick::publish::pro
