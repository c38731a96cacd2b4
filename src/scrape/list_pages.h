// List page collection: the first step of a scrape downloads the list page,
// or the run of numbered list pages, named by the window's rule fields and
// joins their bodies into one Text for the link rule.
#pragma once

#include <stop_token>
#include <string_view>
#include <vector>

#include "scrape/download_connections.h"
#include "scrape/rules.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::scrape {

// Address of numbered list page `n`: the target before its first ".html"
// (matched with exact case), then "-", n in decimal and ".html".
//   NumberedPageAddress("http://s/list.html", 2) == "http://s/list-2.html"
//   NumberedPageAddress("http://s/LIST.HTML", 2) == "-2.html"
text::Text NumberedPageAddress(std::string_view target, int n);

// The first list page CollectListPages fetches: the target as typed for a
// page count below 2, else numbered page 1.
text::Text FirstListPageAddress(const Rules& rules);

// Reads rules.target and rules.PageCount(). A page count below 2 (a text that is
// not a number counts as 0) fetches the target exactly as typed; a count c of
// 2 or more fetches numbered pages 1 … c one after the other and never the
// target itself. Returns the bodies in page order with nothing between them. A failed page adds
// what the Web request returns for it (the empty Text), logs "列表页采集失败：" + its address +
// " " + the numbered failure text ("711 发送请求失败!"), and the loop goes on.
// A stop request on `stop` ends the download in flight and fetches no more.
// With `connections`, the pages go over the calling thread's kept connection.
// Failures are logged to `window`.
text::Text CollectListPages(ui::Window& window, const Rules& rules, std::stop_token stop = {},
                            DownloadConnections* connections = nullptr);

// One list page as fetched: its address and body (empty when it failed).
struct ListPage {
  text::Text address;
  text::Text body;
};

// The same pages, fetched and logged the same way, each kept apart with its
// address (what a link selector resolves its links against).
std::vector<ListPage> CollectListPageSet(ui::Window& window, const Rules& rules,
                                         std::stop_token stop = {},
                                         DownloadConnections* connections = nullptr);

}  // namespace ferrowick::scrape
