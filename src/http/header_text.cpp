#include "http/header_text.h"

#include <string>

#include "text/slicing.h"

namespace ferrowick::http {

namespace {
using text::Text;
}  // namespace

Text CapitalizeFirst(std::string_view text) {
  Text result(text);
  if (!result.empty() && result[0] >= 'a' && result[0] <= 'z') {
    result[0] = static_cast<char>(result[0] - 'a' + 'A');
  }
  return result;
}

namespace {

// The name with the first letter of every dash-separated piece raised. The
// pieces come from Split, so an empty piece after a trailing dash is no piece
// and the new name lacks that dash; the caller takes the rest of the line from
// its end, which gives the dash back.
Text CapitalizeName(std::string_view name) {
  if (name.find('-') == std::string_view::npos) return CapitalizeFirst(name);
  Text joined;
  bool first = true;
  for (const Text& piece : text::Split(name, "-")) {
    if (!first) joined += '-';
    joined += CapitalizeFirst(piece);
    first = false;
  }
  return joined;
}

}  // namespace

Text NormalizeHeaders(std::string_view header_text) {
  Text result;
  for (const Text& line : text::Split(header_text, "\r\n")) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const Text new_name = CapitalizeName(std::string_view(line).substr(0, colon));
    result += new_name;
    result += text::RightBytes(line, static_cast<int>(line.size() - new_name.size()));
    result += "\r\n";
  }
  return text::LeftBytes(result, static_cast<int>(result.size()) - 2);
}

Text HeaderValue(std::string_view header_text, std::string_view name) {
  for (const Text& line : text::Split(header_text, "\r\n")) {
    if (!std::string_view(line).starts_with(name)) continue;
    return text::RightOf(line, std::string(name) + ": ");
  }
  return Text();
}

}  // namespace ferrowick::http
