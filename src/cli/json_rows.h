// The Results rows of a scrape as JSON Lines: one object a row, in table
// order, {"id":n,"url":"...","title":"...","content":"..."}, every text in
// UTF-8, each line ended by LF. The rows are written while the scrape runs,
// each as soon as the Scrape task has filled it, by a writer thread of their
// own, so the conversion overlaps the downloads.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::cli {

// `utf8` as a JSON string, quotes included: '"', '\' and the control
// characters escaped (\n, \r, \t, \b, \f, else \u00XX), every other byte as
// it is. `utf8` must be valid UTF-8, as TextToUtf8 always gives.
//   "a\"b\n" -> "\"a\\\"b\\n\""
void AppendJsonString(std::string& out, std::string_view utf8);

// One row's line, without its LF. `id` is the row's ID cell (the number of
// the Link row it came from), `url` that Link row's address; the texts are
// Text.
std::string JsonRow(int id, const text::Text& url, const text::Text& title,
                    const text::Text& content);

class JsonRowWriter {
 public:
  // Writes the rows of `window` to `out`; both outlive the writer.
  JsonRowWriter(ui::Window& window, std::FILE* out);
  ~JsonRowWriter();  // Finish
  JsonRowWriter(const JsonRowWriter&) = delete;
  JsonRowWriter& operator=(const JsonRowWriter&) = delete;

  // The first `rows` Results rows are filled and may be written.
  void RowsFilled(int rows);
  // Writes what is left (every row whose ID cell is set; a stopped scrape
  // leaves the row of the article on its way empty) and flushes. False when a
  // write failed. Idempotent.
  bool Finish();

 private:
  void Run();
  // Writes row `row` unless its ID cell is empty; false when the write failed.
  bool WriteRow(int row);

  ui::Window& window_;
  std::FILE* out_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int filled_ = 0;
  bool finishing_ = false;
  bool failed_ = false;
  int written_ = 0;  // rows the writer thread has handled; its own
  std::thread thread_;
};

}  // namespace ferrowick::cli
