// The run's tally counts the run events, whatever texts they carry.
#include "cli/run_tally.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ferrowick::cli {
namespace {

// Each case sends its events to a fresh tally and compares the counters one by one with a
// RunCounts that has only the named changes. An event that also moves a counter it should leave
// alone therefore fails, just like one that is not counted.
TEST(RunTally, CountsEachOutcomeFromItsEventAlone) {
  struct Case {
    std::string name;
    // The events go in through the observer interface, so a case can use only what a run itself
    // can report.
    std::function<void(ui::RunObserver&)> report;
    std::function<void(RunCounts&)> want;  // applied to a fresh RunCounts
  };
  for (const Case& c : std::vector<Case>{
           {"list page failed", [](ui::RunObserver& o) { o.ListPageFailed("u", "any text"); },
            [](RunCounts& w) { w.list_page_failures = 1; }},
           {"links listed", [](ui::RunObserver& o) { o.LinksListed(4); },
            [](RunCounts& w) { w.links = 4; }},
           {"link skipped", [](ui::RunObserver& o) { o.LinkSkipped("u"); },
            [](RunCounts& w) { w.articles_skipped = 1; }},
           {"article fetched", [](ui::RunObserver& o) { o.ArticleFetched("t"); },
            [](RunCounts& w) { w.articles = 1; }},
           {"article failed with a text no list knows",
            [](ui::RunObserver& o) { o.ArticleFailed("t", "999 never seen"); },
            [](RunCounts& w) {
              // A failed article is also counted as an article: articles holds the attempts, and
              // article_failures is the part of them that went wrong.
              w.articles = 1;
              w.article_failures = 1;
            }},
           {"run log failed", [](ui::RunObserver& o) { o.RunLogFailed("r"); },
            [](RunCounts& w) { w.other_failures = 1; }},
           {"login failed", [](ui::RunObserver& o) { o.LoginFailed("any message"); },
            [](RunCounts& w) { w.other_failures = 1; }},
           {"login succeeded", [](ui::RunObserver& o) { o.LoginSucceeded(); }, [](RunCounts&) {}},
           {"posting started", [](ui::RunObserver& o) { o.PostingStarted(3); },
            [](RunCounts& w) { w.posts_total = 3; }},
           {"published and draft",
            [](ui::RunObserver& o) {
              // A draft counts as a post like a published one and has no counter of its own, so
              // the two events give posts = 2.
              o.PostDone({.result = ui::PostResult::kPublished});
              o.PostDone({.result = ui::PostResult::kDraft});
            },
            [](RunCounts& w) { w.posts = 2; }},
           {"skipped", [](ui::RunObserver& o) { o.PostDone({.result = ui::PostResult::kSkipped}); },
            [](RunCounts& w) {
              // A skipped post still moves posts, so that number can reach posts_total even when
              // some rows are not sent.
              w.posts = 1;
              w.posts_skipped = 1;
            }},
           {"failed and not sent",
            [](ui::RunObserver& o) {
              // A post that was not sent counts as a failure just like one that failed, so the two
              // events give 2 posts and 2 failures.
              o.PostDone({.result = ui::PostResult::kFailed, .reason = "any reason"});
              o.PostDone({.result = ui::PostResult::kNotSent});
            },
            [](RunCounts& w) {
              w.posts = 2;
              w.post_failures = 2;
            }},
           {"withheld by a skip rule: no failure",
            [](ui::RunObserver& o) {
              o.PostDone({.result = ui::PostResult::kWithheld, .reason = "any reason"});
            },
            [](RunCounts& w) {
              // A withheld post has its own counter and stays out of post_failures. The comparison
              // of Failures() below would show it if it were added to the total.
              w.posts = 1;
              w.posts_withheld = 1;
            }},
           {"stale rules",
            [](ui::RunObserver& o) {
              // The order matters: the healthy summary comes second and must not clear the flag
              // the first one set. Neither summary changes links, although both carry 3, because
              // that count comes from LinksListed.
              o.ScrapeSummarized({.links = 3, .rules_stale = true});
              o.ScrapeSummarized({.links = 3, .fetched = 3});
            },
            [](RunCounts& w) { w.rules_stale = true; }},
           {"a healthy summary", [](ui::RunObserver& o) { o.ScrapeSummarized({.links = 3}); },
            [](RunCounts&) {}},
           {"history failed",
            [](ui::RunObserver& o) { o.HistoryFailed(ui::HistoryProblem::kReadFailed, "r"); },
            [](RunCounts& w) { w.other_failures = 1; }},
           {"run failed", [](ui::RunObserver& o) { o.RunFailed(ui::RunKind::kLogin, "r"); },
            [](RunCounts& w) { w.other_failures = 1; }},
           {"thread count refused", [](ui::RunObserver& o) { o.ThreadCountRefused(); },
            [](RunCounts& w) { w.other_failures = 1; }},
           {"page count refused", [](ui::RunObserver& o) { o.PageCountRefused(); },
            [](RunCounts& w) { w.other_failures = 1; }},
           {"login needed", [](ui::RunObserver& o) { o.LoginNeeded(); },
            [](RunCounts& w) { w.other_failures = 1; }},
           {"information only",
            [](ui::RunObserver& o) {
              // All of these go to one tally, which must still equal a fresh RunCounts. An image
              // that could not be uploaded and a link that leads off the site are among them, so
              // neither counts as a failure.
              o.ScrapeStarted();
              o.ScrapeDone();
              o.ImageUploaded("u", "v");
              o.ImageNotUploaded("u", "r");
              o.ListPageFetched("u");
              o.LinkFound(1, "u");
              o.LinkOffSite("u");
              o.ArticlesStarted(2);
              o.RowFilled(1, 2);
              o.ArticlesEnded();
              o.RunLogWritten();
              o.PostingDone();
              o.PostingEnded();
              o.PostsForgotten(2);
            },
            [](RunCounts&) {}},
       }) {
    SCOPED_TRACE(c.name);
    RunTally tally;
    c.report(tally);
    // The expected counts start from the defaults, so an empty change, as for a successful login,
    // means that nothing may move.
    RunCounts want;
    c.want(want);
    const RunCounts got = tally.Counts();
    EXPECT_EQ(got.links, want.links);
    EXPECT_EQ(got.articles, want.articles);
    EXPECT_EQ(got.articles_skipped, want.articles_skipped);
    EXPECT_EQ(got.article_failures, want.article_failures);
    EXPECT_EQ(got.list_page_failures, want.list_page_failures);
    EXPECT_EQ(got.posts_total, want.posts_total);
    EXPECT_EQ(got.posts, want.posts);
    EXPECT_EQ(got.posts_skipped, want.posts_skipped);
    EXPECT_EQ(got.post_failures, want.post_failures);
    EXPECT_EQ(got.posts_withheld, want.posts_withheld);
    EXPECT_EQ(got.rules_stale, want.rules_stale);
    // Failures() is compared besides the single counters, because a wrong sum would not show in
    // any of them.
    EXPECT_EQ(got.Failures(), want.Failures());
    EXPECT_EQ(got.other_failures, want.other_failures);
  }
}

}  // namespace
}  // namespace ferrowick::cli
