// The scrape's summary: each row counted by its fetch outcome and texts, and
// the stale-rules verdict (at least half of the articles with a page, and at
// least 3, came out empty) with the markers it names.
#include "scrape/scrape_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/codecs.h"

namespace ferrowick::scrape {
namespace {

using text::Utf8ToText;

// Builds an article from UTF-8 text and leaves its remaining fields at their defaults. An empty
// title or content stands for a page from which nothing was cut.
ui::Article Row(ui::FetchOutcome fetch, const std::string& title, const std::string& content) {
  return {.fetch = fetch, .title = Utf8ToText(title), .content = Utf8ToText(content)};
}

TEST(ScrapeSummary, CountsAndTheStaleVerdict) {
  const ui::Article good = Row(ui::FetchOutcome::kFetched, "题", "文");
  const ui::Article no_title = Row(ui::FetchOutcome::kFetched, "", "文");
  const ui::Article page_error = Row(ui::FetchOutcome::kPageError, "", "");
  const ui::Article failed = Row(ui::FetchOutcome::kDownloadFailed, "", "");
  const MarkerFinds found;
  // Only the title's marker differs from `found`; the finds for the other markers keep their
  // defaults.
  const MarkerFinds no_title_before{.title = text::MarkersFound::kNoBefore};
  // Within this test the struct hides the function of the same name, so the sample articles have
  // to be built above it.
  struct Row {
    ui::Article article;
    MarkerFinds markers;
  };
  struct Case {
    std::string name;
    std::vector<Row> rows;
    int fetched, empty_titles, page_errors, download_failures;
    bool stale;
    std::string markers;
  };
  // Rows with an empty title are left out of `fetched` although their download succeeded: six rows
  // with three empty titles give fetched 3 and empty_titles 3. The limit is inclusive, since 3 of
  // 6 is stale while 3 of 7 is not, and 2 of 2 stays below the minimum of three.
  for (const Case& c : std::vector<Case>{
           {"all good", {{good, found}, {good, found}, {good, found}}, 3, 0, 0, 0, false, ""},
           {"two of two empty: fewer than three",
            {{no_title, no_title_before}, {no_title, no_title_before}},
            0,
            2,
            0,
            0,
            false,
            ""},
           {"three of six empty: half",
            {{no_title, no_title_before},
             {no_title, no_title_before},
             {no_title, no_title_before},
             {good, found},
             {good, found},
             {good, found}},
            3,
            3,
            0,
            0,
            true,
            "标题前标记“<h1>”没有找到 3/6 篇"},
           {"three of seven empty: less than half",
            {{no_title, no_title_before},
             {no_title, no_title_before},
             {no_title, no_title_before},
             {good, found},
             {good, found},
             {good, found},
             {good, found}},
            4,
            3,
            0,
            0,
            false,
            ""},
           {"error pages and failed downloads are no empty articles",
            {{page_error, found},
             {page_error, found},
             {failed, found},
             {failed, found},
             {good, found}},
            1,
            0,
            2,
            2,
            false,
            ""},
           {"markers found, nothing between them",
            {{no_title, found}, {no_title, found}, {no_title, found}},
            0,
            3,
            0,
            0,
            true,
            "标题为空 3/3 篇"},
       }) {
    SCOPED_TRACE(c.name);
    Rules rules;
    // The expected marker text quotes this value, so the third case's string changes with it.
    rules.title_before = "<h1>";
    SummaryCounter counter;
    for (const auto& row : c.rows) counter.Add(row.article, row.markers);
    // Nine is more than the rows of any case, which shows that the link count is taken from the
    // argument and not from the rows added.
    const ui::ScrapeSummary summary = counter.Summary(9, rules);
    EXPECT_EQ(summary.links, 9);
    EXPECT_EQ(summary.fetched, c.fetched);
    EXPECT_EQ(summary.empty_titles, c.empty_titles);
    // The rows of failed pages have no content either, yet they must not count here; each row with
    // a page has some.
    EXPECT_EQ(summary.empty_contents, 0);
    EXPECT_EQ(summary.page_errors, c.page_errors);
    EXPECT_EQ(summary.download_failures, c.download_failures);
    EXPECT_EQ(summary.rules_stale, c.stale);
    EXPECT_EQ(text::TextToUtf8(summary.stale_markers), c.markers);
  }
}

}  // namespace
}  // namespace ferrowick::scrape
