#include "scrape/list_pages.h"

#include <string>

#include "scrape/fetch.h"
#include "text/slicing.h"

namespace ferrowick::scrape {

namespace {
using text::Text;

// One list page: its body, or, when its download failed, the empty Text and
// one log line naming the page and the numbered failure text. A download
// ended by the stop request is no failure and logs nothing.
Text FetchListPage(ui::Window& window, std::string_view url, const std::stop_token& stop,
                   DownloadConnections* connections) {
  FetchedPage fetched = FetchArticle(url, stop, connections);
  if (fetched.failure_text.empty()) {
    window.Events().ListPageFetched(Text(url));
  } else if (!stop.stop_requested()) {
    window.Events().ListPageFailed(Text(url), fetched.failure_text);
  }
  return std::move(fetched.page);
}

}  // namespace

Text NumberedPageAddress(std::string_view target, int n) {
  return text::LeftOf(target, ".html") + "-" + std::to_string(n) + ".html";
}

Text FirstListPageAddress(const Rules& rules) {
  if (rules.PageCount() < 2) return rules.target;
  return NumberedPageAddress(rules.target, 1);
}

std::vector<ListPage> CollectListPageSet(ui::Window& window, const Rules& rules,
                                         std::stop_token stop, DownloadConnections* connections) {
  const int page_count = rules.PageCount();
  const Text& target = rules.target;
  std::vector<ListPage> pages;
  if (page_count < 2) {
    pages.push_back({target, FetchListPage(window, target, stop, connections)});
    return pages;
  }
  for (long long n = 1; n <= page_count && !stop.stop_requested(); ++n) {
    Text address = NumberedPageAddress(target, static_cast<int>(n));
    Text body = FetchListPage(window, address, stop, connections);
    pages.push_back({std::move(address), std::move(body)});
  }
  return pages;
}

Text CollectListPages(ui::Window& window, const Rules& rules, std::stop_token stop,
                      DownloadConnections* connections) {
  const int page_count = rules.PageCount();
  const Text& target = rules.target;
  if (page_count < 2) return FetchListPage(window, target, stop, connections);
  Text pages;
  // wide: no overflow at INT_MAX
  for (long long n = 1; n <= page_count && !stop.stop_requested(); ++n) {
    pages +=
        FetchListPage(window, NumberedPageAddress(target, static_cast<int>(n)), stop, connections);
  }
  return pages;
}

}  // namespace ferrowick::scrape
