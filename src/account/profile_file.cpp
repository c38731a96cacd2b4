#include "account/profile_file.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "files/whole_file.h"

namespace ferrowick::account {

using text::Text;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// 0-based position of the first `c` that starts a character, or npos; the
// trail byte of a double-byte character can equal "]".
std::size_t FindChar(std::string_view s, char c) {
  for (std::size_t i = 0; i < s.size(); i += text::CharLength(s, i)) {
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

// Section names arrive here untrimmed, so "[ rules ]" matches "rules".
bool SameName(std::string_view a, std::string_view b) {
  return text::EqualsIgnoreCase(TrimBlanks(a), TrimBlanks(b));
}

// One line of the file without its line break.
struct Line {
  std::string_view text;
  std::size_t begin;  // offset of the line in the file
  std::size_t end;    // offset just past its line break
};

// Calls `visit` with each line in order until it returns false.
template <typename Visit>
void ForEachLine(std::string_view content, Visit visit) {
  // "a\r\nb" gives "a" with begin 0 and end 3, then "b" with begin 3 and end 4. Empty content
  // yields no line.
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t lf = content.find('\n', at);
    const std::size_t stop = lf == std::string_view::npos ? content.size() : lf;
    std::string_view line = content.substr(at, stop - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t next = lf == std::string_view::npos ? content.size() : lf + 1;
    if (!visit(Line{line, at, next})) return;
    at = next;
  }
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const std::size_t close = FindChar(line, ']');
  // A header without "]" still counts, its name running to the end of the line; text after the "]"
  // is ignored.
  return close == std::string_view::npos ? line : line.substr(0, close);
}

// Key and value of a "key=value" line.
std::optional<std::pair<std::string_view, std::string_view>> Entry(std::string_view line) {
  // Only the first "=" splits, so "k=a====b" gives "k" and "a====b".
  const std::size_t eq = FindChar(line, '=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1))};
}

std::optional<std::string> ReadAll(const std::filesystem::path& file) {
  return files::ReadWholeFile(file);
}

// Where a write goes: the line of the key, or the offset to insert at.
struct Place {
  std::optional<Line> key_line;
  bool section_found = false;
  std::size_t insert_at = 0;  // after the section's last entry
};

Place Locate(std::string_view content, std::string_view section, std::string_view key) {
  Place place;
  bool in_section = false;
  ForEachLine(content, [&](const Line& line) {
    if (const auto name = SectionName(line.text)) {
      // Only the first section of that name is searched. A key held by a later one stays there,
      // and the new entry in the first hides it, because reads take the earliest match.
      if (place.section_found && in_section) return false;  // the section ended without the key
      in_section = SameName(*name, section);
      if (in_section && !place.section_found) {
        place.section_found = true;
        place.insert_at = line.end;
      }
      return true;
    }
    if (!in_section) return true;
    // Blank lines do not move the offset, so a new entry lands before the gap that precedes the
    // next header: in "[a]\nx=1\n\n[b]\n" it goes to offset 8, just after "x=1\n".
    if (!TrimBlanks(line.text).empty()) place.insert_at = line.end;
    if (const auto entry = Entry(line.text); entry && SameName(entry->first, key)) {
      place.key_line = line;
      return false;
    }
    return true;
  });
  return place;
}

std::string_view LineBreak(std::string_view content) {
  const std::size_t lf = content.find('\n');
  if (lf == std::string_view::npos) return "\r\n";
  return lf > 0 && content[lf - 1] == '\r' ? "\r\n" : "\n";
}

// Sets `key` to `value` in [section] of the file's `content` (see
// WriteProfileString).
void SetEntry(std::string& content, std::string_view section, std::string_view key,
              std::string_view value) {
  std::string one_line;
  for (char c : value) {
    if (c != '\r' && c != '\n') one_line += c;
  }
  const std::string_view eol = LineBreak(content);
  const std::string entry = std::string(key) + "=" + one_line;
  const Place place = Locate(content, section, key);
  if (place.key_line) {
    // The range ends before the line's CR or LF, so the existing break survives the replacement.
    const std::size_t text_end = place.key_line->begin + place.key_line->text.size();
    content.replace(place.key_line->begin, text_end - place.key_line->begin, entry);
  } else if (place.section_found) {
    std::string insert = entry + std::string(eol);
    std::size_t at = place.insert_at;
    // The last line may lack its break; without one added first, "x=1" and "y=2" would merge into
    // "x=1y=2".
    if (at == content.size() && !content.empty() && content.back() != '\n') {
      insert = std::string(eol) + insert;
    }
    content.insert(at, insert);
  } else {
    if (!content.empty() && content.back() != '\n') content += eol;
    content.append("[").append(section).append("]").append(eol);
    content.append(entry).append(eol);
  }
}

}  // namespace

std::optional<Text> FindProfileString(const std::filesystem::path& file, std::string_view section,
                                      std::string_view key) {
  const std::optional<std::string> content = ReadAll(file);
  if (!content) return std::nullopt;
  bool in_section = false;
  std::optional<Text> found;
  ForEachLine(*content, [&](const Line& line) {
    if (const auto name = SectionName(line.text)) {
      in_section = SameName(*name, section);
      return true;
    }
    if (!in_section) return true;
    const auto entry = Entry(line.text);
    if (!entry || !SameName(entry->first, key)) return true;
    std::string_view value = entry->second;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    found = Text(value);
    return false;
  });
  return found;
}

Text ReadProfileString(const std::filesystem::path& file, std::string_view section,
                       std::string_view key, std::size_t buffer_size) {
  // Without this, buffer_size - 1 would wrap round to the largest size and nothing would be cut. A
  // size of 5 keeps at most 4 bytes.
  if (buffer_size == 0) return {};
  std::optional<Text> found = FindProfileString(file, section, key);
  if (!found) return {};
  if (found->size() > buffer_size - 1) found->resize(buffer_size - 1);
  return std::move(*found);
}

bool WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value) {
  return WriteProfileStrings(file, section, {{std::string(key), std::string(value)}});
}

bool WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& entries) {
  return !WriteProfileStringsWithReason(file, section, entries);
}

std::error_code WriteProfileStringsWithReason(
    const std::filesystem::path& file, std::string_view section,
    const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string content;
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    errno = 0;
    std::optional<std::string> read = ReadAll(file);
    // Never replace a file that could not be read.
    if (!read) {
      if (std::filesystem::is_directory(file, error)) {
        return std::make_error_code(std::errc::is_a_directory);
      }
      return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    }
    content = std::move(*read);
  }
  for (const auto& [key, value] : entries) SetEntry(content, section, key, value);
  return files::ReplaceWholeFile(file, content);
}

std::vector<Text> ProfileSections(const std::filesystem::path& file) {
  std::vector<Text> sections;
  const std::optional<std::string> content = ReadAll(file);
  if (!content) return sections;
  ForEachLine(*content, [&](const Line& line) {
    if (const auto name = SectionName(line.text)) sections.emplace_back(TrimBlanks(*name));
    return true;
  });
  return sections;
}

namespace {

// Changes the file's section `section` (its header line and its entries up to
// the next header): `rename` gives the new header's name, or none to remove
// the whole section. False when the file cannot be read or written.
bool ChangeSection(const std::filesystem::path& file, std::string_view section,
                   const std::optional<std::string_view>& rename) {
  std::optional<std::string> content = ReadAll(file);
  if (!content) return false;
  std::string changed;
  bool in_section = false;
  ForEachLine(*content, [&](const Line& line) {
    const std::string_view whole =
        std::string_view(*content).substr(line.begin, line.end - line.begin);
    if (const auto name = SectionName(line.text)) {
      in_section = SameName(*name, section);
      if (in_section && rename) {
        changed.append("[").append(*rename).append("]").append(whole.substr(line.text.size()));
        return true;
      }
    }
    if (!in_section || rename) changed.append(whole);
    return true;
  });
  return !files::ReplaceWholeFile(file, changed);
}

}  // namespace

bool RemoveProfileSection(const std::filesystem::path& file, std::string_view section) {
  return ChangeSection(file, section, std::nullopt);
}

bool RenameProfileSection(const std::filesystem::path& file, std::string_view from,
                          std::string_view to) {
  return ChangeSection(file, from, to);
}

}  // namespace ferrowick::account
