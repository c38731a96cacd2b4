// What the scrape tests share: an in-memory window whose rule fields point at
// a sample site on loopback, the link rule, the job thread and pool, a
// temporary run directory, and readers for the log's lines.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "account/rule_form.h"
#include "sample_site.h"
#include "scrape/messages.h"
#include "scrape/scrape_job.h"
#include "support/closed_port.h"
#include "support/memory_window.h"
#include "support/read_file.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "text/codecs.h"

namespace ferrowick::scrape::testing {

using ferrowick::testing::MemoryWindow;
using ferrowick::testing::ReadFile;
using ferrowick::testing::TempDir;
using ferrowick::testing::WaitUntil;

struct ScrapeRig {
  // `routes` adds test routes to the site before it starts serving.
  explicit ScrapeRig(sample_site::SiteOptions options = {},
                     const std::function<void(sample_site::SampleSite&)>& routes = {})
      : site(std::move(options)) {
    if (routes) routes(site);
    EXPECT_TRUE(site.Start(0));
    PointAt(site.Root());
    rule.Set(sample_site::kLinkRule);
    context.window = &window;
    context.run_directory = run_dir.path();
    context.take_rules = ferrowick::account::WindowRules(window, rule);
    context.job_thread = &job_thread;
    context.job_pool = &job_pool;
  }

  // A run still going ends before the objects it uses go: the pool is brought
  // to Closed (a pool a stopped job left Running is closed with
  // CloseMode::kRunAndWait) and the job thread to its end.
  ~ScrapeRig() {
    WaitUntil([this] {
      if (job_pool.State() == threads::PoolState::kRunning) {
        job_pool.Close(threads::CloseMode::kRunAndWait);
      }
      return job_pool.State() == threads::PoolState::kClosed && !job_thread.IsRunning();
    });
  }

  // Sets the rule fields to the defaults' shape on `root`.
  void PointAt(const std::string& root) {
    window.SetFieldText(ui::kFieldTarget, root + "/news/list.html");
    window.SetFieldText(ui::kFieldLinkPrefix, root);
    window.SetFieldText(ui::kFieldImageReplacement, "<img src=\"" + root + "/uploads");
  }

  MemoryWindow window;
  scrape::SharedText rule;
  threads::Thread job_thread;
  threads::ThreadPool job_pool;
  TempDir run_dir;
  sample_site::SampleSite site;
  ScrapeContext context;
};

// The messages of a log text without their "[time] " prefix, in order.
inline std::vector<text::Text> MessagesOf(const text::Text& log) {
  std::vector<text::Text> messages;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    const std::size_t close = line.find("] ");
    messages.push_back(close == std::string::npos ? line : line.substr(close + 2));
    start = end + 2;
  }
  return messages;
}

// The log box's messages.
inline std::vector<text::Text> LogMessages(MemoryWindow& window) {
  return MessagesOf(window.LogText());
}

inline int CountMessages(MemoryWindow& window, const text::Text& message) {
  int count = 0;
  for (const auto& m : LogMessages(window)) count += m == message;
  return count;
}

inline int CountMessagesStartingWith(MemoryWindow& window, const text::Text& prefix) {
  int count = 0;
  for (const auto& m : LogMessages(window)) count += m.rfind(prefix, 0) == 0;
  return count;
}

// A loopback port that refuses connections: bound once to learn a free
// number, then released.
// The line a scrape's log ends with: 本次采集：链接 N，成功 N，标题为空 N，内容为空 N，页面错误
// N，下载失败 N
inline text::Text SummaryLine(int links, int fetched, int empty_titles = 0, int empty_contents = 0,
                              int page_errors = 0, int download_failures = 0) {
  return text::Utf8ToText("本次采集：链接 " + std::to_string(links) + "，成功 " +
                          std::to_string(fetched) + "，标题为空 " + std::to_string(empty_titles) +
                          "，内容为空 " + std::to_string(empty_contents) + "，页面错误 " +
                          std::to_string(page_errors) + "，下载失败 " +
                          std::to_string(download_failures));
}

inline int RefusedPort() { return ferrowick::testing::ClosedPort(); }

inline text::Text T(std::string_view utf8) { return text::Utf8ToText(utf8); }

}  // namespace ferrowick::scrape::testing
