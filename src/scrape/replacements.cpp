#include "scrape/replacements.h"

#include "regex/regex.h"
#include "text/slicing.h"

namespace ferrowick::scrape {

using text::Text;

std::vector<Replacement> ParseReplacements(std::string_view table) {
  std::vector<Replacement> pairs;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    Replacement pair;
    const std::size_t tab = line.find('\t');
    std::string_view find = line.substr(0, tab);
    if (tab != std::string_view::npos) pair.replace = Text(line.substr(tab + 1));
    if (find.starts_with(kRegexPrefix)) {
      pair.regex = true;
      find.remove_prefix(kRegexPrefix.size());
    }
    if (find.empty()) continue;
    pair.find = Text(find);
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

namespace {

// A text as one cell of a table line.
Text Cell(std::string_view text) {
  Text cell(text);
  for (char& c : cell) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return cell;
}

}  // namespace

Text FormatReplacements(const std::vector<Replacement>& pairs) {
  Text table;
  for (const Replacement& pair : pairs) {
    if (pair.find.empty()) continue;
    if (!table.empty()) table += '\n';
    if (pair.regex) table += kRegexPrefix;
    table += Cell(pair.find);
    table += '\t';
    table += Cell(pair.replace);
  }
  return table;
}

Text ApplyReplacements(std::string_view text, const std::vector<Replacement>& pairs) {
  Text out(text);
  for (const Replacement& pair : pairs) {
    if (pair.regex) {
      regex::Regex regex;
      if (!regex.Search(pair.find, out) || regex.MatchCount() == 0) continue;
      out = regex.ReplaceMatches(pair.replace);
    } else {
      text::ReplaceOptions options;
      options.case_sensitive = true;
      out = text::ReplacePairs(out, {{pair.find, pair.replace}}, options);
    }
  }
  return out;
}

}  // namespace ferrowick::scrape
