// The Results rows of a scrape as JSON Lines: one object a row, in table
// order, {"id": n, "url": "...", "title": "...", "content": "..."}, every text
// in UTF-8, each line ended by LF.
#pragma once

#include <cstdio>
#include <string>

#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::cli {

// One row's line, without its LF. `id` is the row's ID cell (the number of
// the Link row it came from), `url` that Link row's address; the texts are
// Text, and bytes that do not convert are written as U+FFFD.
std::string JsonRow(int id, const text::Text& url, const text::Text& title,
                    const text::Text& content);

// Writes every filled Results row of `window` to `out` (a row whose ID cell
// is empty, the one a stopped scrape left for the article on its way, is left
// out) and flushes it; false when the write failed. Rows are converted one at
// a time, so the output never holds more than one row in memory.
bool WriteJsonRows(ui::Window& window, std::FILE* out);

}  // namespace ferrowick::cli
