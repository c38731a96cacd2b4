// What the tests of ferrowick-run share: the program's path, a run directory
// in a temporary folder with the sample site's link rule file beside it, the
// sample site on loopback, the arguments that point a scrape at it, the
// program's output as log messages, and the same scrape run in-process on a
// memory window for comparison.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "account/rule_form.h"
#include "sample_site.h"
#include "scrape/scrape_job.h"
#include "scrape/shared_text.h"
#include "support/child_process.h"
#include "support/memory_window.h"
#include "support/temp_dir.h"
#include "text/codecs.h"
#include "text/text.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"

namespace ferrowick::cli::testing {

using ferrowick::testing::ChildOptions;
using ferrowick::testing::ChildProcess;
using ferrowick::testing::ChildResult;
using ferrowick::testing::MemoryWindow;
using ferrowick::testing::TempDir;

inline const std::string kProgram = FERROWICK_RUN_PROGRAM;

// Runs ferrowick-run to its end with FERROWICK_PASSWORD removed unless
// `options` sets it.
inline ChildResult RunProgram(const std::vector<std::string>& args, ChildOptions options = {}) {
  options.unset_env.push_back("FERROWICK_PASSWORD");
  return ferrowick::testing::RunChild(kProgram, args, options);
}

// The messages of the printed lines, without "[hh:mm:ss] "; each line must
// have that form and end with LF alone.
// Whether `line` starts with "[hh:mm:ss] ". Checked by hand rather than with
// std::regex, whose compiler shares a locale cache with the in-process demo
// blog's server thread without a lock.
inline bool HasTimePrefix(std::string_view line) {
  constexpr std::string_view kForm = "[00:00:00] ";
  if (line.size() < kForm.size()) return false;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = kForm[i] == '0';
    if (digit ? (line[i] < '0' || line[i] > '9') : line[i] != kForm[i]) return false;
  }
  return true;
}

inline std::vector<std::string> Messages(const std::string& out) {
  std::vector<std::string> messages;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "unended line: " << out.substr(start);
    std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_TRUE(HasTimePrefix(line)) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    messages.push_back(line.size() >= 11 ? line.substr(11) : line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return messages;
}

inline int Count(const std::vector<std::string>& messages, std::string_view prefix) {
  int n = 0;
  for (const std::string& m : messages) n += m.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ScrapeRig {
  explicit ScrapeRig(sample_site::SiteOptions options = DefaultSite()) : site(options) {
    EXPECT_TRUE(site.Start(0));
    run_directory = dir.path() / "run";
    std::filesystem::create_directory(run_directory);
    rule_file = dir.path() / "link-rule.txt";
    std::ofstream(rule_file, std::ios::binary) << sample_site::kLinkRule;
  }

  static sample_site::SiteOptions DefaultSite() {
    sample_site::SiteOptions options;
    options.list_pages = 2;
    options.articles_per_page = 3;
    return options;
  }

  // `command` with the run directory, the rule file and the sample site's
  // list pages; then `more`.
  std::vector<std::string> Args(const std::string& command, std::vector<std::string> more = {},
                                int pages = 2, int threads = 4) const {
    std::vector<std::string> args = {command,
                                     "--dir", run_directory.string(),
                                     "--rule-file", rule_file.string(),
                                     "--target", site.Root() + "/news/list.html",
                                     "--pages", std::to_string(pages),
                                     "--prefix", site.Root(),
                                     "--threads", std::to_string(threads)};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // The same scrape as Args gives, run in-process on a memory window as the
  // start button runs it; the window is left as the run left it.
  void ScrapeInProcess(MemoryWindow& window, int pages = 2, int threads = 4) {
    TempDir log_dir;
    scrape::SharedText rule;
    rule.Set(sample_site::kLinkRule);
    threads::Thread job_thread;
    threads::ThreadPool pool;
    window.SetFieldText(ui::kFieldTarget, site.Root() + "/news/list.html");
    window.SetFieldText(ui::kFieldPageCount, std::to_string(pages));
    window.SetFieldText(ui::kFieldLinkPrefix, site.Root());
    window.SetFieldText(ui::kFieldThreadCount, std::to_string(threads));
    scrape::ScrapeContext context{.window = &window,
                                  .run_directory = log_dir.path(),
                                  .take_rules = ferrowick::account::WindowRules(window, rule),
                                  .job_thread = &job_thread,
                                  .job_pool = &pool};
    scrape::RunScrapeJob(context);
  }

  std::filesystem::path RunLog() const { return run_directory / "运行日志.txt"; }

  sample_site::SampleSite site;
  TempDir dir;
  std::filesystem::path run_directory;
  std::filesystem::path rule_file;
};

}  // namespace ferrowick::cli::testing
