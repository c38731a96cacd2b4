// ferrowick-run extract: the title and article that 自动 takes from pages,
// fetched from an address or read from files, through the same decoding as
// a scrape and the core's extraction; printed for a reader, or as JSON Lines
// for scripts ({"file"|"url", "title", "content", "text"}, one a page, in the
// order given).
#pragma once

#include "cli/command_line.h"

namespace ferrowick::cli {

// The exit status: 0, 1 when a page could not be read or fetched (its reason
// on standard error, the other pages still printed).
int RunExtract(const RunOptions& options);

}  // namespace ferrowick::cli
