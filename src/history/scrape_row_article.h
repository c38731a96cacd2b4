// A Results row of a recorded scrape as the article record the window keeps:
// its ID, source address, title and content, and the outcome of its fetch,
// so that the posting's skip rules know an error page or a failed download
// of an earlier scrape too.
#pragma once

#include "history/history_store.h"
#include "ui/article.h"

namespace ferrowick::history {

ui::Article ArticleOfRow(const ScrapeRow& row);

}  // namespace ferrowick::history
