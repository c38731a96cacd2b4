// The texts the scrape shows. They are written here in UTF-8 and shown
// through text::Message, which converts them to Text at each use.
#pragma once

#include <string_view>

#include "text/codecs.h"
#include "text/text.h"

namespace ferrowick::scrape {

inline constexpr std::string_view kJobStarted = "任务已经开始运行";
inline constexpr std::string_view kJobDone = "程序执行完毕";
inline constexpr std::string_view kBadThreadCount = "线程数小于0";
// Followed by the page's address, a space and the numbered failure text.
inline constexpr std::string_view kListPageFailed = "列表页采集失败：";
inline constexpr std::string_view kLinksDone = "列表链接采集完毕！";
inline constexpr std::string_view kArticleLine = "正在采集内容:";
// Followed by the link's address: 只采集新文章 is ticked and an earlier run
// fetched it with a body.
inline constexpr std::string_view kAlreadyFetched = "已采集，跳过：";
// Followed by the address, a space and the reason of the try that failed.
inline constexpr std::string_view kRetrying = "重试：";
// Followed by the number of requests in flight for the next minute.
inline constexpr std::string_view kSlowedDown = "网站要求放慢，一分钟内同时请求数减为：";
inline constexpr std::string_view kLinkOffSite = "链接不在目标站点，已跳过：";
// Followed by the reason, such as "No space left on device".
inline constexpr std::string_view kRunLogFailed = "运行日志写入失败：";
inline constexpr std::string_view kNoRuleMessage = "请先导入列表正则表达式";
inline constexpr std::string_view kNoRuleCaption = "信息：";
// The line at the end of every scrape; each name is followed by its count,
// the parts joined by "，":
//   本次采集：链接 N，成功 N，标题为空 N，内容为空 N，页面错误 N，下载失败 N
inline constexpr std::string_view kSummaryStart = "本次采集：";
inline constexpr std::string_view kSummaryLinks = "链接 ";
inline constexpr std::string_view kSummaryFetched = "成功 ";
inline constexpr std::string_view kSummaryEmptyTitles = "标题为空 ";
inline constexpr std::string_view kSummaryEmptyContents = "内容为空 ";
inline constexpr std::string_view kSummaryPageErrors = "页面错误 ";
inline constexpr std::string_view kSummaryDownloadFailures = "下载失败 ";
inline constexpr std::string_view kSummarySeparator = "，";
// Followed by the markers that found nothing: half or more of the articles
// came out empty.
inline constexpr std::string_view kRulesStale = "规则可能已失效：";
// The one line a Scrape task that ended by an exception leaves, then the reason.
inline constexpr std::string_view kTaskFailed = "采集任务出错:";

}  // namespace ferrowick::scrape
