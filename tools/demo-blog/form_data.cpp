/*
 * Turns the text of HTTP requests into name and value fields, and escapes or converts text for
 * cookies, HTML, JSON and integer fields. The functions share no state: the helpers walk string
 * views over the caller's text, and the parsers copy what they keep into strings. Urlencoded
 * bodies and cookie headers are split first and decoded afterwards, so an encoded separator stays
 * part of its value. Multipart bodies go through one parser for whole parts, which a thinner one
 * reduces to fields; their values are taken byte for byte, without decoding.
 */
#include "demo-blog/form_data.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace ferrowick::demo_blog {
namespace {

// Returns -1 for a character that is no hex digit, which lets the decoder test a digit before it
// uses it.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The line that starts at `pos`, without its LF or CR LF; `pos` moves past
// the line end. The last line may lack a line end.
std::string_view NextLine(std::string_view text, size_t& pos) {
  // `pos` must not lie past the end of `text`, or substr throws. At the very end the line is empty
  // and `pos` stays put, so callers loop on `pos < text.size()`.
  size_t end = text.find('\n', pos);
  size_t next = end == std::string_view::npos ? text.size() : end + 1;
  std::string_view line =
      text.substr(pos, (end == std::string_view::npos ? text.size() : end) - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos = next;
  return line;
}

// The `key=value` pieces of a text such as `form-data; name="title"` or a
// Cookie header, split at ";", key and value trimmed of spaces; pieces
// without "=" are left out.
std::vector<std::pair<std::string_view, std::string_view>> SemicolonPairs(std::string_view text) {
  // The pairs are views into `text` and are valid only as long as it is.
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t semicolon = text.find(';', pos);
    std::string_view piece = text.substr(
        pos, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - pos);
    pos = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
    size_t equals = piece.find('=');
    if (equals == std::string_view::npos) continue;
    // Only the first "=" splits, so `a=b=c` gives "a" and "b=c".
    pairs.emplace_back(TrimSpaces(piece.substr(0, equals)), TrimSpaces(piece.substr(equals + 1)));
  }
  return pairs;
}

// The value of parameter `name` in a header value such as
// `form-data; name="title"`; quotes removed.
std::string HeaderParameter(std::string_view value, std::string_view name) {
  for (auto [key, v] : SemicolonPairs(value)) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size(); ++i) {
      // Only the header's key is lowercased, so `name` must be passed in lowercase. The cast keeps
      // bytes above 127 from reaching tolower as negative numbers.
      if (std::tolower(static_cast<unsigned char>(key[i])) != name[i]) same = false;
    }
    if (!same) continue;
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return std::string(v);
  }
  return {};
}

}  // namespace

// A "%" without two hex digits after it is kept as it stands: "%41+b%2" becomes "A b%2".
std::string DecodeFormValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Keeps order and duplicates. "a=1&&b" gives a with "1" and b with an empty value; the empty piece
// between the ampersands is skipped.
Fields ParseUrlencoded(std::string_view body) {
  Fields fields;
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t amp = body.find('&', pos);
    std::string_view piece =
        body.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    // One past the end stops the loop, whose condition still admits `pos == body.size()` for the
    // empty piece after a trailing "&".
    pos = amp == std::string_view::npos ? body.size() + 1 : amp + 1;
    if (piece.empty()) continue;
    size_t equals = piece.find('=');
    if (equals == std::string_view::npos) {
      fields.emplace_back(DecodeFormValue(piece), "");
    } else {
      fields.emplace_back(DecodeFormValue(piece.substr(0, equals)),
                          DecodeFormValue(piece.substr(equals + 1)));
    }
  }
  return fields;
}

// DecodeFormValue reverses this, so a cookie sent back compares equal to the original text. "a|b
// c" becomes "a%7Cb+c", since "|" is 0x7C.
std::string EncodeCookieValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : value) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x80 && std::isalnum(u)) || c == '-' || c == '.' || c == '_') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

Fields ParseCookies(std::string_view header) {
  Fields cookies;
  for (const auto& [key, value] : SemicolonPairs(header)) {
    std::string name(key);
    // The first cookie of a name wins; later ones are dropped.
    if (name.empty() || FindField(cookies, name)) continue;
    cookies.emplace_back(name, DecodeFormValue(value));
  }
  return cookies;
}

// Names match exactly, case included, and the first of several equal names is returned. An empty
// value is still a found one, unlike nullopt.
std::optional<std::string> FindField(const Fields& fields, std::string_view name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string MultipartBoundary(std::string_view content_type) {
  return HeaderParameter(content_type, "boundary");
}

// Keeps only name and value of each part; a file part becomes a field holding the file's bytes.
std::optional<Fields> ParseMultipart(std::string_view body, std::string_view boundary) {
  auto parts = ParseMultipartParts(body, boundary);
  if (!parts) return std::nullopt;
  Fields fields;
  for (FormPart& part : *parts) fields.emplace_back(std::move(part.name), std::move(part.value));
  return fields;
}

// Gives nullopt for an empty boundary, a body that does not begin with the delimiter, or a part
// that no delimiter follows; parts already read are then discarded too.
std::optional<std::vector<FormPart>> ParseMultipartParts(std::string_view body,
                                                         std::string_view boundary) {
  if (boundary.empty()) return std::nullopt;
  const std::string delimiter = "--" + std::string(boundary);
  size_t pos = 0;
  if (body.substr(0, delimiter.size()) != delimiter) return std::nullopt;
  std::vector<FormPart> parts;
  pos = delimiter.size();
  while (pos < body.size()) {
    // After a delimiter: "--" closes the body, otherwise the rest of the line.
    if (body.substr(pos, 2) == "--") break;
    // Skips what is left of the delimiter's line, so `pos` stands at the part's first header.
    NextLine(body, pos);
    FormPart part;
    while (pos < body.size()) {
      std::string_view line = NextLine(body, pos);
      // The blank line ends the headers and leaves `pos` on the first byte of the value.
      if (line.empty()) break;
      size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string key(TrimSpaces(line.substr(0, colon)));
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key == "content-disposition") {
        std::string_view value = line.substr(colon + 1);
        part.name = HeaderParameter(value, "name");
        part.filename = HeaderParameter(value, "filename");
        // An empty `filename` alone could mean `filename=""` or no such parameter; this flag tells
        // the two apart.
        part.has_filename = value.find("filename=") != std::string_view::npos;
      } else if (key == "content-type") {
        part.content_type = std::string(TrimSpaces(line.substr(colon + 1)));
      }
    }
    // The value runs to the line end before the next delimiter line.
    size_t next = body.find("\n" + delimiter, pos);
    if (next == std::string_view::npos) return std::nullopt;
    size_t value_end = next;
    // The CR belongs to the line end, not to the value. For an empty value sent with CR LF this
    // brings `value_end` back to `pos`.
    if (value_end > pos && body[value_end - 1] == '\r') --value_end;
    if (!part.name.empty()) {
      part.value = std::string(body.substr(pos, value_end - pos));
      parts.push_back(std::move(part));
    }
    // `next` is at the LF, so this lands just behind the delimiter, where the loop expects to
    // start. Unnamed parts are passed over the same way.
    pos = next + 1 + delimiter.size();
  }
  return parts;
}

// One pass over the input, so the "&" of an entity just written is not escaped again.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#039;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Unsigned, so that UTF-8 bytes above 127 do not look like control characters below 0x20; they
    // are copied unchanged.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string AddSlashes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\0') {
      // A NUL byte becomes two characters, a backslash and the digit 0.
      out += "\\0";
      continue;
    }
    if (c == '\'' || c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Strips NUL bytes as well as blanks, but not form feeds, which IntVal does skip.
std::string TrimPhp(std::string_view text) {
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0' || c == '\v';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Reads the leading integer and ignores the rest: " -12abc" gives -12, and text without leading
// digits gives 0.
int IntVal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at INT_MAX + 1 keeps long digit strings from overflowing, yet leaves room for
    // INT_MIN: "-2147483648" negates to exactly that, while the same digits without the sign end
    // as INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace ferrowick::demo_blog
