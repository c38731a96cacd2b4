// The skip rules of a posting run: which Results rows are not sent to the
// blog, and why. Three always hold, whatever the rules say: a page the site
// answered with an HTTP error status (400 or more) or that never came, an
// empty title and an empty content are never posted. The run's rules add
// 最少字数 (the fewest characters of the content, tags and spaces left out),
// 不得包含 (none of these words or phrases, one a line, in the title or the
// content) and 必须包含 (at least one of them).
#pragma once

#include <optional>
#include <string_view>

#include "scrape/rules.h"
#include "text/text.h"
#include "ui/article.h"

namespace ferrowick::publish {

// The characters of `content` (GB18030) once its tags ("<…>") are left out,
// and spaces, tabs and line breaks with them.
//   ContentLength("<p>你好 ab</p>") == 4
int ContentLength(std::string_view content);

// Why `article` is not to be posted under `rules`, in the words its 状态
// cell and log line show ("页面 404", "下载失败", "标题为空", "内容为空",
// "字数 37 < 200", "含有“广告”", "不含“快讯”"); nothing when it may be posted.
// The first rule that holds is named, in that order.
std::optional<text::Text> SkipReason(const ui::Article& article, const scrape::Rules& rules);

}  // namespace ferrowick::publish
