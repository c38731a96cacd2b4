#include "cli/headless_run.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "account/task_file.h"
#include "cli/console_events.h"
#include "cli/console_printer.h"
#include "cli/console_window.h"
#include "cli/json_rows.h"
#include "cli/last_scrape.h"
#include "cli/progress_bar.h"
#include "cli/run_directory_lock.h"
#include "cli/run_fields.h"
#include "cli/run_phases.h"
#include "cli/run_tally.h"
#include "cli/stop_signals.h"
#include "cli/task_commands.h"
#include "files/run_lock.h"
#include "history/history_openers.h"
#include "history/history_store.h"
#include "scrape/run_log.h"
#include "text/codecs.h"

namespace ferrowick::cli {
namespace {

// The environment the scrape's downloads follow as curl does: the proxy
// variables (http_proxy, https_proxy, all_proxy, no_proxy, read by libcurl
// itself) where no proxy rule is set, and the CA bundle CURL_CA_BUNDLE or
// else SSL_CERT_FILE names in place of the system's.
scrape::DownloadEnvironment DownloadEnvironmentOfProcess() {
  scrape::DownloadEnvironment environment;
  environment.proxy_variables = true;
  for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      environment.ca_bundle = value;
      break;
    }
  }
  return environment;
}

// Everything the run's threads may touch. It is never freed: a stop leaves
// the posting's thread running until the process ends.
struct RunState {
  explicit RunState(const RunOptions& options)
      : out(options.json && *options.json == "-" ? stderr : stdout),
        bar(stderr),
        printer(out, options.quiet, &tally, &bar),
        events(window, tally) {
    window.SetLineListener(
        [this](const text::Text& line) { printer.Line(line, ConsoleEvents::RenderingFailure()); });
    window.SetEvents(&events);
  }
  ConsoleWindow window;
  RunTally tally;
  std::FILE* out;
  ProgressBar bar;
  ConsolePrinter printer;
  ConsoleEvents events;
};

// "本次运行：" and what the run did: the scrape's articles, then the posts, or
// "登录失败" where the posts would stand when the login failed. A `post` whose
// last scrape holds no rows posts none and says so.
std::string Summary(const RunOptions& options, const RunCounts& counts, bool login_failed) {
  std::string summary = "本次运行：";
  if (options.command != Command::kPost) {
    summary += "采集 " + std::to_string(counts.articles) + " 篇（失败 " +
               std::to_string(counts.article_failures) + " 篇";
    if (counts.articles_skipped > 0) {
      summary += "，已采集跳过 " + std::to_string(counts.articles_skipped) + " 篇";
    }
    if (counts.list_page_failures > 0) {
      summary += "，列表页失败 " + std::to_string(counts.list_page_failures) + " 页";
    }
    summary += "）";
  }
  if (login_failed) {
    if (options.command != Command::kPost) summary += "，";
    summary += "登录失败";
  } else if (counts.posts_total >= 0 || options.command == Command::kPost) {
    if (options.command != Command::kPost) summary += "，";
    summary += "发布 " +
               std::to_string(counts.posts - counts.posts_skipped - counts.posts_withheld) +
               " 篇（失败 " + std::to_string(counts.post_failures) + " 篇";
    if (counts.posts_skipped > 0) {
      summary += "，已发布跳过 " + std::to_string(counts.posts_skipped) + " 篇";
    }
    if (counts.posts_withheld > 0) {
      summary += "，未发布 " + std::to_string(counts.posts_withheld) + " 篇";
    }
    if (counts.posts_left > 0) {
      summary += "，留待下次 " + std::to_string(counts.posts_left) + " 篇";
    }
    summary += "）";
  }
  return summary;
}

// Opens the JSON Lines output: standard output for "-".
std::FILE* OpenJson(const std::string& target, std::string* problem) {
  if (target == "-") return stdout;
  std::FILE* file = std::fopen(target.c_str(), "wb");
  if (file == nullptr) *problem = "cannot write the JSON file " + target;
  return file;
}

// One run of one task; `prefix` goes before each line it prints.
int RunTask(const RunOptions& options, const std::string& prefix) {
  const auto Refuse = [&prefix](const std::string& problem) {
    return cli::Refuse(prefix + problem);
  };
  auto* state = new RunState(options);
  state->printer.SetPrefix(prefix);
  const text::Text task_key = account::TaskKey(TaskName(options));
  ConsoleWindow& window = state->window;
  const bool scrapes = options.command != Command::kPost;
  const bool posts = options.command != Command::kScrape;

  scrape::Rules rules;
  if (scrapes) {
    if (std::string problem = PrepareRules(window, options, &rules); !problem.empty()) {
      return Refuse(problem);
    }
  }
  if (options.command == Command::kPost) {
    if (std::string problem = LoadSavedRules(window, options, &rules); !problem.empty()) {
      return Refuse(problem);
    }
    if (!HasHistory(options.directory)) {
      return Refuse(LoadLastScrape(window, options.directory, task_key));
    }
  }
  if (posts) {
    if (std::string problem = PrepareAccount(window, options); !problem.empty()) {
      return Refuse(problem);
    }
  }

  files::RunLock lock;
  if (const std::optional<int> status = LockRunDirectory(lock, options, prefix)) return *status;
  std::string problem;

  std::FILE* json = nullptr;
  if (options.json) {
    json = OpenJson(*options.json, &problem);
    if (json == nullptr) return Refuse(problem);
  }

  if (options.command == Command::kPost) {
    // Read under the run directory's lock: a scrape of another ferrowick-run
    // has ended and recorded its rows.
    if (std::string problem = LoadLastScrape(window, options.directory, task_key);
        !problem.empty()) {
      return Refuse(problem);
    }
  }

  // The job objects, the session and the contexts of the run; never freed,
  // like the window: a stop leaves the posting's thread running until the
  // process ends.
  auto* runner = new runner::Runner(window, options.directory, [rules] { return rules; });
  runner->scrape_context().download_environment = DownloadEnvironmentOfProcess();
  // The process ends after the run: each run's recorder tidies the store on
  // its own connection when it ends, rather than on a detached thread that
  // the exit would cut off and whose locks the exit's merge would wait on.
  runner->scrape_context().open_history =
      history::ArticleHistoryIn(options.directory, {}, history::Tidying::kAtTheEnd);
  bool stopped = false;
  bool login_failed = false;
  if (scrapes) {
    // Never freed: the printer keeps calling it (a finished writer ignores it).
    JsonRowWriter* rows = json != nullptr ? new JsonRowWriter(window, json) : nullptr;
    if (rows != nullptr) {
      state->printer.SetArticlesListener([rows](int articles) { rows->RowsFilled(articles); });
    }
    stopped = RunScrapeStep(*runner);
    if (rows != nullptr) {
      if (!rows->Finish()) state->printer.Print("JSON 输出写入失败：" + *options.json);
      if (json != stdout) std::fclose(json);
    }
  }
  if (posts && !stopped) {
    if (window.RowCount(ui::Table::kResults) > 0) {
      if (const std::optional<text::Text> category = PostingCategory(options)) {
        window.SelectCategoryText(*category);
      }
      const PostOutcome outcome = RunPostStep(window, *runner, rules, [state, &window] {
        state->tally.SetPostsTotal(window.RowCount(ui::Table::kResults));
      });
      stopped = outcome == PostOutcome::kStopped;
      login_failed = outcome == PostOutcome::kLoginFailed;
    }
    // The posting's lines come after the scrape wrote the run-log file, so
    // the run ends by writing it again, whole.
    scrape::SaveRunLog(options.directory, window, rules.task);
  }

  state->printer.EraseBar();
  const RunCounts counts = state->tally.Counts();
  if (login_failed) {
    const std::string message = text::TextToUtf8(window.StatusText());
    std::fprintf(stderr, "ferrowick-run: the login failed: %s\n",
                 message.empty() ? "the blog gave no message" : message.c_str());
  }
  state->printer.Print(Summary(options, counts, login_failed));
  // The log is merged into the file and cut back once it is large; a smaller
  // one is synced and left to grow by the next runs.
  history::MergeLargeLog(options.directory);
  if (stopped) return StopStatus(StopSignal());
  if (login_failed) return kStatusLoginFailed;
  if (counts.rules_stale) return kStatusRulesStale;
  return counts.Failures() > 0 ? kStatusFailures : kStatusDone;
}

bool IsStopStatus(int status) {
  return status == StopStatus(SIGINT) || status == StopStatus(SIGTERM);
}

}  // namespace

int RunHeadless(const RunOptions& options) {
  if (std::string problem = files::CheckRunDirectory(options.directory); !problem.empty()) {
    return Refuse(problem);
  }
  switch (options.command) {
    case Command::kTasks:
      return ListTasks(options);
    case Command::kRulesExport:
      return ExportTaskRules(options);
    case Command::kRulesImport:
      return ImportTaskRules(options);
    default:
      break;
  }
  if (!options.every_task) {
    if (options.task && !account::FindTask(options.directory, text::Utf8ToText(*options.task))) {
      return Refuse("no task is named " + *options.task + " in " + options.directory.string() +
                    ": ferrowick-run tasks lists them");
    }
    return RunTask(options, "");
  }
  // Each task in turn, with its own rules, blog, history and run-log file;
  // the status is the worst of them, and a stop ends the round.
  int worst = kStatusDone;
  for (const text::Text& name : account::TaskNames(options.directory)) {
    RunOptions one = options;
    one.every_task = false;
    one.task = text::TextToUtf8(name);
    const int status = RunTask(one, "[" + *one.task + "] ");
    if (IsStopStatus(status)) return status;
    worst = std::max(worst, status);
  }
  return worst;
}

}  // namespace ferrowick::cli
