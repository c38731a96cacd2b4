// The two steps of a headless run, each driving the run's runner (over the
// console window and the run directory) as the window's buttons drive the
// window's, and each ended early by a stop signal (StopSignal).
#pragma once

#include <filesystem>
#include <functional>

#include "cli/console_window.h"
#include "runner/runner.h"
#include "scrape/rules.h"
#include "text/text.h"

namespace ferrowick::cli {

// The start button: the runner's scrape job (with the rules it was made
// with) on its job thread, waited for, with the history store of the run
// directory as the window opens it. A stop signal does what the stop button
// does, and then waits for the run's Scrape task to wind down, so that its
// run-log file is written whole before the process ends. True when the run
// was stopped.
bool RunScrapeStep(runner::Runner& runner);

enum class PostOutcome { kPosted, kLoginFailed, kStopped };

// The login button, then, when it succeeded, the posting button, each on a
// thread of its own and waited for here. A stop signal ends the wait at once:
// the posting has no pause to stop at, so the post in flight is left to the
// end of the process. `before_posting` runs between the two, after a
// successful login.
// The posting consults and records the run directory's history store.
// The login is to the site field's blog; the posting takes its option boxes
// (存为草稿, 跳过已发布, 图片上传到博客) from `rules`. `runner` is never freed:
// a stop may leave its threads running until the process ends.
PostOutcome RunPostStep(ConsoleWindow& window, runner::Runner& runner, const scrape::Rules& rules,
                        const std::function<void()>& before_posting);

}  // namespace ferrowick::cli
