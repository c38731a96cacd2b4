#include "cli/json_rows.h"

#include <cstdint>
#include <cstring>

#include "regex/utf8_form.h"
#include "scrape/field_number.h"

namespace ferrowick::cli {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// True when one of the eight bytes of `word` must be escaped: below 0x20, a
// quote or a backslash. (A byte of 0x80 or more never is, and is masked out.)
bool NeedsEscape(std::uint64_t word) {
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word;
  const std::uint64_t quote = word ^ (kOnes * '"');
  const std::uint64_t backslash = word ^ (kOnes * '\\');
  const std::uint64_t is_quote = (quote - kOnes) & ~quote;
  const std::uint64_t is_backslash = (backslash - kOnes) & ~backslash;
  return ((below_space | is_quote | is_backslash) & kHighs) != 0;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + utf8.size() + 2);
  out += '"';
  std::size_t plain = 0;  // start of the run of bytes copied as they are
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Eight bytes at a time over the runs that need nothing.
    while (i + 8 <= utf8.size()) {
      std::uint64_t word;
      std::memcpy(&word, utf8.data() + i, 8);
      if (NeedsEscape(word)) break;
      i += 8;
    }
    if (i >= utf8.size()) break;
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(utf8, plain, i - plain);
    plain = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
  }
  out.append(utf8, plain, std::string_view::npos);
  out += '"';
}

std::string JsonRow(int id, const text::Text& url, const text::Text& title,
                    const text::Text& content) {
  // The regex module's conversion: the same UTF-8 as text::TextToUtf8 (a byte
  // that forms no character becomes U+FFFD), made in runs of eight characters.
  std::string line = "{\"id\":" + std::to_string(id) + ",\"url\":";
  AppendJsonString(line, regex::Utf8Form(url).utf8());
  line += ",\"title\":";
  AppendJsonString(line, regex::Utf8Form(title).utf8());
  line += ",\"content\":";
  AppendJsonString(line, regex::Utf8Form(content).utf8());
  line += '}';
  return line;
}

JsonRowWriter::JsonRowWriter(ui::Window& window, std::FILE* out)
    : window_(window), out_(out), thread_([this] { Run(); }) {}

JsonRowWriter::~JsonRowWriter() { Finish(); }

void JsonRowWriter::RowsFilled(int rows) {
  {
    std::lock_guard lock(mutex_);
    if (rows <= filled_) return;
    filled_ = rows;
  }
  changed_.notify_one();
}

bool JsonRowWriter::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  return !failed_;
}

void JsonRowWriter::Run() {
  bool ok = true;
  for (;;) {
    int until;
    bool last;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return finishing_ || filled_ > written_; });
      last = finishing_;
      until = last ? window_.RowCount(ui::Table::kResults) : filled_;
    }
    for (; written_ < until; ++written_) ok = WriteRow(written_) && ok;
    if (last) break;
  }
  ok = std::fflush(out_) == 0 && !std::ferror(out_) && ok;
  std::lock_guard lock(mutex_);
  failed_ = !ok;
}

bool JsonRowWriter::WriteRow(int row) {
  using ui::Table;
  const text::Text id_cell = window_.Cell(Table::kResults, row, 0);
  if (id_cell.empty()) return true;
  const int id = scrape::FieldNumber(id_cell);
  std::string line = JsonRow(id, window_.Cell(Table::kLinks, id - 1, 1),
                             window_.Cell(Table::kResults, row, 1),
                             window_.Cell(Table::kResults, row, 2));
  line += '\n';
  return std::fwrite(line.data(), 1, line.size(), out_) == line.size();
}

}  // namespace ferrowick::cli
