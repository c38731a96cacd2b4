// Whole scrape runs against a site that fails on purpose (503, a body cut
// off, 429 with Retry-After, 500): with 重试次数 2 every article arrives and
// the tables, the log's other lines and the run-log file are those of a
// clean run; with 0 the run is what it always was, one request an article.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "http/status_texts.h"
#include "scrape/fetch.h"
#include "scrape/rule_table.h"
#include "scrape/scrape_job.h"
#include "scrape_rig.h"

namespace ferrowick::scrape {
namespace {

using namespace ferrowick::scrape::testing;
using ui::Table;

constexpr int kArticles = 15;

sample_site::SiteOptions Site(bool flaky) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = kArticles;
  if (flaky) options.failure_for = sample_site::FlakyFailure;
  return options;
}

struct RunOutput {
  std::vector<std::vector<text::Text>> links, results;
  std::vector<text::Text> log;           // without the retry and slow-down lines
  std::vector<text::Text> retries;       // the retry lines, sorted
  int slowed = 0;                        // slow-down lines
  std::vector<text::Text> run_log_file;  // without the retry and slow-down lines
  int article_requests = 0;              // served in full
  int failed_answers = 0;                // failed on purpose
  std::vector<long long> times_429, times_503, times_500;
};

bool IsDownloadLine(const text::Text& message) {
  return message.rfind(text::Message(kRetrying), 0) == 0 ||
         message.rfind(text::Message(kSlowedDown), 0) == 0;
}

RunOutput ScrapeOnce(bool flaky, int retries, int threads = 4) {
  ScrapeRig rig(Site(flaky));
  rig.window.SetFieldText(ui::kFieldThreadCount, std::to_string(threads));
  rig.window.SetFieldText(RuleOf(&Rules::retries).form_name, std::to_string(retries));
  EXPECT_TRUE(StartScrapeJob(rig.context));
  EXPECT_TRUE(WaitUntil([&] { return CountMessages(rig.window, text::Message(kJobDone)) == 1; },
                        std::chrono::seconds(120)));
  auto rows = [&rig](Table table) {
    auto rows = rig.window.Rows(table);
    const std::string root = rig.site.Root();
    for (auto& row : rows) {
      for (auto& cell : row) {
        for (size_t at = cell.find(root); at != std::string::npos; at = cell.find(root, at)) {
          cell.replace(at, root.size(), "ROOT");
        }
      }
    }
    return rows;
  };
  RunOutput out;
  out.links = rows(Table::kLinks);
  out.results = rows(Table::kResults);
  for (text::Text& message : LogMessages(rig.window)) {
    if (!IsDownloadLine(message)) {
      out.log.push_back(std::move(message));
      continue;
    }
    if (message.rfind(text::Message(kSlowedDown), 0) == 0) {
      ++out.slowed;
      continue;
    }
    const std::string root = rig.site.Root();
    message.replace(message.find(root), root.size(), "ROOT");
    out.retries.push_back(std::move(message));
  }
  std::sort(out.retries.begin(), out.retries.end());
  for (text::Text& message : MessagesOf(ReadFile(rig.run_dir.path() / "运行日志.txt"))) {
    if (!IsDownloadLine(message)) out.run_log_file.push_back(std::move(message));
  }
  out.article_requests = rig.site.ArticleRequests();
  out.failed_answers = rig.site.FailedAnswers();
  out.times_429 = rig.site.RequestTimes(4);
  out.times_503 = rig.site.RequestTimes(3);
  out.times_500 = rig.site.RequestTimes(7);
  return out;
}

text::Text RetryLine(int id, std::string_view reason) {
  return text::Message(kRetrying) + "ROOT" + sample_site::ArticlePath(id) + " " +
         text::Utf8ToText(reason);
}

TEST(RetryScrape, TwoRetriesBringEveryArticleAsACleanRunDoes) {
  const RunOutput clean = ScrapeOnce(false, 2);
  ASSERT_EQ(clean.results.size(), static_cast<size_t>(kArticles));
  EXPECT_TRUE(clean.retries.empty());
  const RunOutput flaky = ScrapeOnce(true, 2);
  EXPECT_EQ(flaky.links, clean.links);
  EXPECT_EQ(flaky.results, clean.results);  // every row, its place and its ID
  EXPECT_EQ(flaky.log, clean.log);          // the other lines in the same order
  EXPECT_EQ(flaky.run_log_file, clean.run_log_file);

  // One retry line for each answer that failed, with its address and reason.
  std::vector<text::Text> want;
  for (int id = 1; id <= kArticles; ++id) {
    for (int attempt = 1;; ++attempt) {
      const sample_site::Failure failure = sample_site::FlakyFailure(id, attempt);
      if (failure == sample_site::Failure::kNone) break;
      switch (failure) {
        case sample_site::Failure::kUnavailable:
          want.push_back(RetryLine(id, "503 Service Unavailable"));
          break;
        case sample_site::Failure::kTooMany:
          want.push_back(RetryLine(id, "429 Too Many Requests"));
          break;
        case sample_site::Failure::kServerError:
          want.push_back(RetryLine(id, "500 Internal Server Error"));
          break;
        case sample_site::Failure::kReset:
          want.push_back(text::Message(kRetrying) + "ROOT" + sample_site::ArticlePath(id) + " " +
                         text::Text(http::status::kReadFailed));
          break;
        case sample_site::Failure::kNone:
          break;
      }
    }
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(flaky.retries, want);
  EXPECT_EQ(flaky.article_requests, kArticles);  // each article served once, at its last try
  EXPECT_EQ(flaky.failed_answers, static_cast<int>(want.size()));
  EXPECT_EQ(flaky.slowed, 1);  // logged once, however many answers pushed back

  // The waits: Retry-After 2 honoured, 1 s and then 2 s of backoff at least.
  ASSERT_EQ(flaky.times_429.size(), 2u);
  EXPECT_GE(flaky.times_429[1] - flaky.times_429[0], 2000);
  EXPECT_LT(flaky.times_429[1] - flaky.times_429[0], 4000);
  ASSERT_EQ(flaky.times_503.size(), 2u);
  EXPECT_GE(flaky.times_503[1] - flaky.times_503[0], 1000);
  ASSERT_EQ(flaky.times_500.size(), 3u);
  EXPECT_GE(flaky.times_500[1] - flaky.times_500[0], 1000);
  EXPECT_GE(flaky.times_500[2] - flaky.times_500[1], 2000);
}

TEST(RetryScrape, NoRetriesKeepsWhatTheFirstAnswerLeft) {
  const RunOutput clean = ScrapeOnce(false, 0);
  const RunOutput flaky = ScrapeOnce(true, 0);
  EXPECT_TRUE(flaky.retries.empty());
  EXPECT_EQ(flaky.slowed, 0);
  EXPECT_EQ(flaky.article_requests + flaky.failed_answers, kArticles);  // one request an article
  ASSERT_EQ(flaky.results.size(), static_cast<size_t>(kArticles));
  EXPECT_EQ(flaky.links, clean.links);
  for (int id = 1; id <= kArticles; ++id) {
    SCOPED_TRACE("article " + std::to_string(id));
    const sample_site::Failure failure = sample_site::FlakyFailure(id, 1);
    if (failure == sample_site::Failure::kReset) {
      // Half a page came: the row keeps what could be cut from it.
      EXPECT_EQ(flaky.results[id - 1][0], std::to_string(id));
    } else if (failure != sample_site::Failure::kNone) {
      EXPECT_EQ(flaky.results[id - 1], (std::vector<text::Text>{std::to_string(id), "", "", ""}));
    } else {
      EXPECT_EQ(flaky.results[id - 1], clean.results[id - 1]);
    }
  }
}

TEST(RetryScrape, WaitsGrowAndStayWithinTheirCaps) {
  struct Case {
    int attempt;
    std::optional<long> retry_after;
    long at_least_ms, at_most_ms;
  };
  for (const Case& c : std::vector<Case>{{0, std::nullopt, 1000, 1250},
                                         {1, std::nullopt, 2000, 2500},
                                         {2, std::nullopt, 4000, 5000},
                                         {5, std::nullopt, 32000, 40000},
                                         {6, std::nullopt, 60000, 60000},
                                         {30, std::nullopt, 60000, 60000},
                                         {0, 2L, 2000, 2000},
                                         {3, 0L, 0, 0},
                                         {0, 299L, 299000, 299000},
                                         {0, 100000L, 300000, 300000}}) {
    SCOPED_TRACE("attempt " + std::to_string(c.attempt));
    for (int draw = 0; draw < 20; ++draw) {
      const long wait = static_cast<long>(RetryWait(c.attempt, c.retry_after).count());
      EXPECT_GE(wait, c.at_least_ms);
      EXPECT_LE(wait, c.at_most_ms);
    }
  }
}

}  // namespace
}  // namespace ferrowick::scrape
