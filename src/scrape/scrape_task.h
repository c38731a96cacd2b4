// The Scrape task, the unit of work of a scrape run on a pool worker: list
// pages, links into the Link table, every Link table row's article into the
// Results table, and the run-log file at the end.
#pragma once

#include <memory>
#include <stop_token>

#include "scrape/download_board.h"
#include "scrape/download_connections.h"
#include "scrape/rules.h"
#include "scrape/scrape_job.h"

namespace ferrowick::scrape {

// Runs one Scrape task from start to end with `rules`:
// 1. Trims the working set.
// 2. No link rule (rules.link_rule empty): shows "请先导入列表正则表达式"
//    (caption "信息："), waits until it is dismissed and ends; nothing is
//    logged or written.
// 3. Runs the link rule over CollectListPages; match i (from 1) appends a Link
//    row "i" | rules.link_prefix + group 1. Logs "列表链接采集完毕！".
// 4. For each Link table row j (1 … the row count read once, earlier runs' rows
//    included), in order: appends a Results row, takes the row link's page from
//    `board`, fills "j" | title | content (CutArticle) and logs
//    "正在采集内容:" + title. A failed download leaves an empty title and
//    content; the loop goes on. With a history (context.open_history, opened
//    once the links are listed) every filled article is recorded, and with
//    rules.new_articles_only (只采集新文章) a row whose link an earlier run fetched with a body is
//    logged "已采集，跳过：" + link, not downloaded and given no Results row.
// 5. Writes the whole log text to the run-log file (SaveRunLog).
// Each outcome is a run event of the window's Events() (LinkFound,
// LinksListed, ArticlesStarted, ArticleFetched or ArticleFailed, LinkSkipped,
// RowFilled after each Link row, ArticlesEnded however the task ends); the
// lines above are how the activity log renders them.
// The board is finished on every way out, so its helpers end with the task.
// Without a board (or with no helper beside it) every page is downloaded by
// the task itself, one after another.
// A stop request on `stop` (the stop button) ends the downloads in flight and
// finishes the board at once; the task then fills no further Link or Results
// row (a Results row appended for the article on its way stays empty), logs
// nothing more and goes straight to step 5, so the run-log file holds the
// whole log of the stopped run. The board's fetch is expected to end on the
// same stop request.
// The list pages go over the task thread's connection in `connections` (the
// board's fetch is expected to use the same object); without one the task
// keeps its own, as context.keep_connections says.
void RunScrapeTask(const ScrapeContext& context, const Rules& rules,
                   const std::shared_ptr<DownloadBoard>& board = nullptr, std::stop_token stop = {},
                   std::shared_ptr<DownloadConnections> connections = nullptr);
// The same with the rules taken now (TakeRules).
void RunScrapeTask(const ScrapeContext& context,
                   const std::shared_ptr<DownloadBoard>& board = nullptr,
                   std::stop_token stop = {},
                   std::shared_ptr<DownloadConnections> connections = nullptr);

}  // namespace ferrowick::scrape
