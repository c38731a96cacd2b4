// One whole run of ferrowick-run: the checks, the run directory's lock, the
// scrape and the posting with their log on the console, the JSON rows, the
// run-log file, the summary and the exit status.
#pragma once

#include "cli/command_line.h"

namespace ferrowick::cli {

// Exit statuses of a run.
inline constexpr int kStatusDone = 0;        // every page fetched, every post accepted
inline constexpr int kStatusFailures = 1;    // some list page, article or post failed
inline constexpr int kStatusBadRun = 2;      // bad arguments, rules or run directory
inline constexpr int kStatusLoginFailed = 3; // the blog refused the login or did not answer
// Half or more of the scrape's articles (at least 3) came out with an empty
// title or content: the rules' markers probably no longer match the site.
inline constexpr int kStatusRulesStale = 4;

// Runs `options.command` and returns the exit status (130 / 143 after SIGINT /
// SIGTERM). Threads of the run may still be running when it returns; the
// caller ends the process without destroying anything.
int RunHeadless(const RunOptions& options);

}  // namespace ferrowick::cli
