// When the run's history is opened against when its downloads start: a
// history that filters no link (只采集新文章 not ticked) is opened while the
// helpers already download, one that filters links before any request.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "scrape/article_history.h"
#include "scrape_rig.h"

namespace ferrowick::scrape {
namespace {

using namespace ferrowick::scrape::testing;
using ui::Table;

constexpr int kArticles = 8;

struct OpeningCase {
  bool new_articles_only;
  bool requests_before_opening;  // the site has seen an article request by then
};

class HistoryOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(HistoryOpening, DownloadsStartBeforeTheStoreUnlessItFiltersLinks) {
  const OpeningCase c = GetParam();
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = kArticles;
  ScrapeRig rig(options);
  rig.window.SetFieldText(ui::kFieldThreadCount, "4");
  rig.window.SetChecked(ui::kCheckNewArticlesOnly, c.new_articles_only);
  auto requests_seen = std::make_shared<std::atomic<bool>>(false);
  auto opened = std::make_shared<std::atomic<bool>>(false);
  sample_site::SampleSite& site = rig.site;
  const bool wait_for_request = c.requests_before_opening;
  // No store: the run goes on without a history, as when one cannot be opened.
  rig.context.open_history = [&site, requests_seen, opened, wait_for_request](
                                 ui::Window&, const text::Text&) -> std::unique_ptr<ArticleHistory> {
    // A filtering history is opened before the board: no request can have
    // gone out, so nothing is waited for.
    if (wait_for_request) WaitUntil([&site] { return site.ArticleRequests() > 0; });
    requests_seen->store(site.ArticleRequests() > 0);
    opened->store(true);
    return nullptr;
  };
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return CountMessages(rig.window, text::Message(kJobDone)) == 1; }));
  EXPECT_TRUE(opened->load());
  EXPECT_EQ(requests_seen->load(), c.requests_before_opening);
  // Every row is filled either way, in order.
  ASSERT_EQ(rig.window.RowCount(Table::kResults), kArticles);
  for (int j = 1; j <= kArticles; ++j) {
    EXPECT_EQ(rig.window.Cell(Table::kResults, j - 1, 0), std::to_string(j));
    EXPECT_EQ(rig.window.Cell(Table::kResults, j - 1, 1), T(sample_site::ArticleTitle(j)));
  }
  EXPECT_EQ(rig.site.ArticleRequests(), kArticles);
}

INSTANTIATE_TEST_SUITE_P(Runs, HistoryOpening,
                         ::testing::Values(OpeningCase{false, true}, OpeningCase{true, false}),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) {
                           return info.param.new_articles_only ? "NewArticlesOnly" : "EveryLink";
                         });

}  // namespace
}  // namespace ferrowick::scrape
