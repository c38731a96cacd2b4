// The fixed texts of the blog's administration pages that the login and the
// posting rely on: paths, header lines, markers and the messages they show.
// Texts are written in UTF-8; the Chinese ones are shown through
// text::Message, which converts them to Text.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/codecs.h"
#include "text/text.h"

namespace ferrowick::publish {

inline constexpr std::string_view kLoginPath = "/admin/index.php?action=login";
inline constexpr std::string_view kAdminStartPath = "/admin/";
inline constexpr std::string_view kWritePath = "/admin/write_log.php";
inline constexpr std::string_view kSavePath = "/admin/save_log.php?action=add";
// The attachment upload (one file in the part "attach[]") and the attachment
// list, both for logid 0: files that belong to no article.
inline constexpr std::string_view kAttachmentUploadPath =
    "/admin/attachment.php?action=upload&logid=0";
inline constexpr std::string_view kAttachmentListPath =
    "/admin/attachment.php?action=attlib&logid=0";
// One item of the attachment list: the link to the stored file opens it, its
// href stands after this and its title attribute holds the file name.
inline constexpr std::string_view kAttachmentItemStart = "<li id=\"attlist\"><a href=\"";
inline constexpr std::string_view kAttachmentTitleStart = " title=\"";

// The browser the login post and every article post claim to be.
inline constexpr std::string_view kChromeUserAgentLine =
    "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
    "Gecko) Chrome/87.0.4280.66 Safari/537.36";

// The alert box of the login page: the message stands between these.
inline constexpr std::string_view kAlertStart =
    "<button type=\"button\" class=\"close\" data-dismiss=\"alert\" aria-label=\"Close\"><span "
    "aria-hidden=\"true\">&times;</span></button>";
inline constexpr std::string_view kAlertEnd = "</div>";

// The write page's hidden token input: the token stands between these.
inline constexpr std::string_view kTokenStart = "<input name=\"token\" id=\"token\" value=\"";
inline constexpr std::string_view kTokenEnd = "\"";

// The write page's publish time input, which the blog fills with its own
// current time: the time stands between these.
inline constexpr std::string_view kPostdateStart = "name=\"postdate\" id=\"postdate\" value=\"";
inline constexpr std::string_view kPostdateEnd = "\"";

// One category option of the write page; group 1 is its id.
inline constexpr std::string_view kCategoryPattern = "<option value=\"(.*?)\" >(.*?)</option>";

// The save page's answers. A post saved answers 302; one saved as a draft
// sends the browser to the draft list, whose address holds this.
inline constexpr std::string_view kDraftListLocation = "admin_log.php?pid=draft";
// The blog's error box ("提示信息"): the main division holds the message in
// a paragraph, then a paragraph with the link back. The message may itself
// hold markup (a database error quotes the post's content), so it runs up to
// that link's paragraph, or to the end of the division when there is none.
// The token error, a database error and most refusals of the save page come
// in it.
inline constexpr std::string_view kErrorBoxStart = "<div class=\"main\">";
inline constexpr std::string_view kErrorBoxParagraph = "<p>";
inline constexpr std::string_view kErrorBoxLinkParagraph = "<p><a href=";
inline constexpr std::string_view kErrorBoxEnd = "</div>";
// The login form, which the save page answers to a request whose session has
// expired (or that has none).
inline constexpr std::string_view kLoginFormMarker = "action=\"./index.php?action=login\"";

// The most characters of a blog's refusal shown in the log and the status
// column.
inline constexpr std::size_t kSaveReasonChars = 200;

inline constexpr std::string_view kLoginSucceeded = "登录成功";
inline constexpr std::string_view kPosting = "正在发布：";
inline constexpr std::string_view kPostFailed = "文章发布失败：";
inline constexpr std::string_view kAllPosted = "所有文章发布完成~！";
// The rows a run left for the next one (每次最多发布, a stop during 发布间隔):
// the line, the count, then kRowsUnit.
inline constexpr std::string_view kLimitReached = "本次已达上限，留待下次：";
inline constexpr std::string_view kPostingStopped = "已停止发布，留待下次：";
inline constexpr std::string_view kRowsUnit = " 篇";
// The progress bar's note while the run waits between posts: the seconds
// left, then kSecondsUnit.
inline constexpr std::string_view kWaiting = "等待 ";
inline constexpr std::string_view kSecondsUnit = " 秒";
inline constexpr std::string_view kSessionExpired = "登录已失效，请重新登录";
// 发帖测试 with no login to post with: none yet, or the last one failed.
inline constexpr std::string_view kLoginNeeded = "请先登录";
// The status column's texts; a failure is followed by its reason.
inline constexpr std::string_view kStatusPublished = "已发布";
inline constexpr std::string_view kStatusDraft = "草稿";
inline constexpr std::string_view kStatusFailed = "失败：";
// Followed by the title: 跳过已发布 is ticked and this blog already took the row.
inline constexpr std::string_view kAlreadyPosted = "已发布，跳过：";
// A row a skip rule holds back: the log's line is kWithheld, the title, then
// the reason in brackets; the status column reads kStatusWithheld and the reason.
inline constexpr std::string_view kWithheld = "跳过：";
inline constexpr std::string_view kStatusWithheld = "未发布：";
// The one line a login or a posting run that ended by an exception leaves,
// then the reason.
inline constexpr std::string_view kLoginError = "登录出错:";
inline constexpr std::string_view kPostingError = "发布出错:";

}  // namespace ferrowick::publish
