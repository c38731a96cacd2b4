#include "html/css_to_xpath.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ferrowick::html {
namespace {

// How deep :not() may nest.
constexpr int kMaxDepth = 16;

struct Failure {
  CssError error;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsNameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-'; }

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// An XPath string literal for any text: quoted with ' or ", or, when it holds
// both, a concat() of pieces.
std::string Literal(const std::string& value) {
  if (value.find('\'') == std::string::npos) return "'" + value + "'";
  if (value.find('"') == std::string::npos) return "\"" + value + "\"";
  std::string out = "concat(";
  std::string piece;
  bool first = true;
  for (char c : value) {
    if (c == '\'') {
      if (!piece.empty()) {
        out += (first ? "" : ",") + ("'" + piece + "'");
        first = false;
        piece.clear();
      }
      out += (first ? "" : ",") + std::string("\"'\"");
      first = false;
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) out += (first ? "" : ",") + ("'" + piece + "'");
  return out + ")";
}

// A recursive-descent reader of one selector list.
class Reader {
 public:
  explicit Reader(std::string_view css) : css_(css) {}

  std::string SelectorList(bool nested) {
    std::vector<std::string> alternatives;
    for (;;) {
      SkipSpaces();
      if (AtEnd() || Peek() == ',' || (nested && Peek() == ')')) Fail("缺少选择器");
      alternatives.push_back(nested ? CompoundCondition() : Complex());
      SkipSpaces();
      if (!AtEnd() && Peek() == ',') {
        ++pos_;
        continue;
      }
      break;
    }
    std::string out;
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
      if (nested) {
        out += (i ? " or " : "") + ("(" + alternatives[i] + ")");
      } else {
        out += (i ? " | " : "") + alternatives[i];
      }
    }
    return out;
  }

  bool AtEnd() const { return pos_ >= css_.size(); }
  char Peek() const { return css_[pos_]; }
  std::size_t Position() const { return pos_; }

  [[noreturn]] void Fail(std::string reason) const { throw Failure{{pos_, std::move(reason)}}; }

 private:
  // compound (combinator compound)*
  std::string Complex() {
    std::string out = "descendant-or-self::" + Compound();
    for (;;) {
      const bool spaced = SkipSpaces();
      if (AtEnd() || Peek() == ',') break;
      char combinator = ' ';
      if (Peek() == '>' || Peek() == '+' || Peek() == '~') {
        combinator = Peek();
        ++pos_;
        SkipSpaces();
      } else if (!spaced) {
        Fail("无法识别的字符");
      }
      if (AtEnd() || Peek() == ',') Fail("组合符后缺少选择器");
      const std::string next = Compound();
      switch (combinator) {
        case ' ':
          out += "/descendant::" + next;
          break;
        case '>':
          out += "/child::" + next;
          break;
        case '~':
          out += "/following-sibling::" + next;
          break;
        case '+':
          out += "/following-sibling::*[1]/self::" + next;
          break;
      }
    }
    return out;
  }

  // A compound selector as a node test with predicates: "div[@id='a']".
  std::string Compound() {
    std::string type;
    const std::vector<std::string> conditions = CompoundParts(type);
    std::string out = type.empty() ? "*" : type;
    for (const std::string& condition : conditions) out += "[" + condition + "]";
    return out;
  }

  // A compound selector as one condition on the context node (for :not()).
  std::string CompoundCondition() {
    std::string type;
    std::vector<std::string> conditions = CompoundParts(type);
    if (!type.empty() && type != "*") conditions.insert(conditions.begin(), "self::" + type);
    if (conditions.empty()) return "true()";
    std::string out;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
      out += (i ? " and " : "") + ("(" + conditions[i] + ")");
    }
    return out;
  }

  std::vector<std::string> CompoundParts(std::string& type) {
    std::vector<std::string> conditions;
    if (!AtEnd() && Peek() == '*') {
      ++pos_;
      type = "*";
    } else if (!AtEnd() && (IsNameStart(Peek()) || Peek() == '\\')) {
      type = Lower(Name());
    }
    for (;;) {
      if (AtEnd()) break;
      const char c = Peek();
      if (c == '#') {
        ++pos_;
        if (AtEnd() || !(IsNameChar(Peek()) || Peek() == '\\')) Fail("# 后缺少名称");
        conditions.push_back("@id = " + Literal(Name()));
      } else if (c == '.') {
        ++pos_;
        if (AtEnd() || !(IsNameStart(Peek()) || Peek() == '-' || Peek() == '\\')) {
          Fail(". 后缺少类名");
        }
        conditions.push_back("contains(concat(' ', normalize-space(@class), ' '), " +
                             Literal(" " + Name() + " ") + ")");
      } else if (c == '[') {
        conditions.push_back(AttributeCondition());
      } else if (c == ':') {
        conditions.push_back(PseudoClass());
      } else {
        break;
      }
    }
    if (type.empty() && conditions.empty()) Fail("缺少选择器");
    return conditions;
  }

  std::string AttributeCondition() {
    ++pos_;  // [
    SkipSpaces();
    if (AtEnd() || !(IsNameStart(Peek()) || Peek() == '\\')) Fail("[ 后缺少属性名");
    const std::string attr = "@" + Lower(Name());
    SkipSpaces();
    if (AtEnd()) Fail("缺少 ]");
    if (Peek() == ']') {
      ++pos_;
      return attr;
    }
    std::string op;
    if (Peek() == '=') {
      op = "=";
      ++pos_;
    } else if (std::string("~|^$*").find(Peek()) != std::string::npos && pos_ + 1 < css_.size() &&
               css_[pos_ + 1] == '=') {
      op = std::string(1, Peek()) + "=";
      pos_ += 2;
    } else {
      Fail("无法识别的属性比较符");
    }
    SkipSpaces();
    if (AtEnd()) Fail("缺少属性值");
    std::string value;
    if (Peek() == '"' || Peek() == '\'') {
      value = Quoted();
    } else if (IsNameChar(Peek()) || Peek() == '\\') {
      value = Name();
    } else {
      Fail("缺少属性值");
    }
    SkipSpaces();
    if (!AtEnd() && (Peek() == 'i' || Peek() == 'I' || Peek() == 's' || Peek() == 'S')) {
      Fail("不支持属性的大小写标记");
    }
    if (AtEnd() || Peek() != ']') Fail("缺少 ]");
    ++pos_;
    const std::string v = Literal(value);
    if (op == "=") return attr + " = " + v;
    if (op == "~=") {
      if (value.empty() || value.find_first_of(" \t\n\r\f") != std::string::npos) return "false()";
      return attr + " and contains(concat(' ', normalize-space(" + attr + "), ' '), " +
             Literal(" " + value + " ") + ")";
    }
    if (op == "|=") {
      return attr + " and (" + attr + " = " + v + " or starts-with(" + attr + ", " +
             Literal(value + "-") + "))";
    }
    if (value.empty()) return "false()";  // ^= $= *= with an empty value match nothing
    if (op == "^=") return attr + " and starts-with(" + attr + ", " + v + ")";
    if (op == "*=") return attr + " and contains(" + attr + ", " + v + ")";
    // $=
    return attr + " and substring(" + attr + ", string-length(" + attr + ") - " +
           std::to_string(CharacterCount(value)) + " + 1) = " + v;
  }

  std::string PseudoClass() {
    ++pos_;  // :
    if (!AtEnd() && Peek() == ':') Fail("不支持伪元素");
    if (AtEnd() || !IsNameStart(Peek())) Fail(": 后缺少伪类名");
    const std::size_t name_at = pos_;
    const std::string name = Lower(Name());
    if (name == "first-child") return "count(preceding-sibling::*) = 0";
    if (name == "last-child") return "count(following-sibling::*) = 0";
    if (name == "only-child")
      return "count(preceding-sibling::*) = 0 and count(following-sibling::*) = 0";
    if (name == "nth-child" || name == "nth-last-child") {
      if (AtEnd() || Peek() != '(') Fail("缺少 (");
      ++pos_;
      SkipSpaces();
      long long a = 0;
      long long b = 0;
      NthArgument(a, b);
      SkipSpaces();
      if (AtEnd() || Peek() != ')') Fail("缺少 )");
      ++pos_;
      const std::string p = name == "nth-child" ? "(count(preceding-sibling::*) + 1)"
                                                : "(count(following-sibling::*) + 1)";
      if (a == 0) return p + " = " + std::to_string(b);
      if (a > 0) {
        return p + " >= " + std::to_string(b) + " and (" + p + " - " + std::to_string(b) +
               ") mod " + std::to_string(a) + " = 0";
      }
      return p + " <= " + std::to_string(b) + " and (" + std::to_string(b) + " - " + p + ") mod " +
             std::to_string(-a) + " = 0";
    }
    if (name == "not") {
      if (AtEnd() || Peek() != '(') Fail("缺少 (");
      if (++depth_ > kMaxDepth) Fail(":not 嵌套过深");
      ++pos_;
      const std::string inner = SelectorList(true);
      --depth_;
      SkipSpaces();
      if (AtEnd() || Peek() != ')') Fail("缺少 )");
      ++pos_;
      return "not(" + inner + ")";
    }
    pos_ = name_at;
    Fail("不支持的伪类 :" + name);
  }

  // an+b, odd, even, or a whole number.
  void NthArgument(long long& a, long long& b) {
    const std::size_t start = pos_;
    std::string word;
    while (!AtEnd() && (IsNameChar(Peek()) || Peek() == '+'))
      word += Lower(std::string(1, css_[pos_++]));
    // "2n + 1" may be spaced around the sign of b.
    std::size_t save = pos_;
    SkipSpaces();
    if (!AtEnd() && (Peek() == '+' || Peek() == '-') && word.find('n') != std::string::npos &&
        word.back() == 'n') {
      word += css_[pos_++];
      SkipSpaces();
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') word += css_[pos_++];
    } else {
      pos_ = save;
    }
    if (word == "odd") {
      a = 2;
      b = 1;
      return;
    }
    if (word == "even") {
      a = 2;
      b = 0;
      return;
    }
    auto number = [&](std::string_view digits, long long& out) {
      if (digits.empty() || digits.size() > 9) return false;
      out = 0;
      for (char c : digits) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
      }
      return true;
    };
    const std::size_t n = word.find('n');
    std::string_view w(word);
    if (n == std::string::npos) {
      long long sign = 1;
      if (!w.empty() && (w[0] == '+' || w[0] == '-')) {
        sign = w[0] == '-' ? -1 : 1;
        w.remove_prefix(1);
      }
      if (!number(w, b)) {
        pos_ = start;
        Fail("nth 参数应为 an+b、odd 或 even");
      }
      b *= sign;
      return;
    }
    std::string_view head = w.substr(0, n);
    std::string_view tail = w.substr(n + 1);
    if (head.empty() || head == "+") {
      a = 1;
    } else if (head == "-") {
      a = -1;
    } else {
      long long sign = 1;
      if (head[0] == '+' || head[0] == '-') {
        sign = head[0] == '-' ? -1 : 1;
        head.remove_prefix(1);
      }
      if (!number(head, a)) {
        pos_ = start;
        Fail("nth 参数应为 an+b、odd 或 even");
      }
      a *= sign;
    }
    if (tail.empty()) {
      b = 0;
      return;
    }
    long long sign = 1;
    if (tail[0] == '+' || tail[0] == '-') {
      sign = tail[0] == '-' ? -1 : 1;
      tail.remove_prefix(1);
    } else {
      pos_ = start;
      Fail("nth 参数应为 an+b、odd 或 even");
    }
    if (!number(tail, b)) {
      pos_ = start;
      Fail("nth 参数应为 an+b、odd 或 even");
    }
    b *= sign;
  }

  // A name, CSS escapes ("\31 0", "\:") resolved.
  std::string Name() {
    std::string out;
    while (!AtEnd()) {
      const char c = Peek();
      if (c == '\\') {
        out += Escape();
      } else if (IsNameChar(c)) {
        out += c;
        ++pos_;
      } else {
        break;
      }
    }
    return out;
  }

  std::string Escape() {
    ++pos_;  // backslash
    if (AtEnd()) Fail("转义不完整");
    auto hex = [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (!hex(Peek())) {
      const std::size_t length = CharBytes(pos_);
      std::string out(css_.substr(pos_, length));
      pos_ += length;
      return out;
    }
    unsigned long code = 0;
    for (int i = 0; i < 6 && !AtEnd() && hex(Peek()); ++i) {
      const char c = css_[pos_++];
      code = code * 16 + static_cast<unsigned long>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    if (!AtEnd() && IsSpace(Peek())) ++pos_;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    std::string out;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
  }

  std::string Quoted() {
    const char quote = css_[pos_++];
    std::string out;
    while (!AtEnd() && Peek() != quote) {
      if (Peek() == '\\') {
        if (pos_ + 1 < css_.size() && css_[pos_ + 1] == '\n') {
          pos_ += 2;
          continue;
        }
        out += Escape();
      } else {
        out += css_[pos_++];
      }
    }
    if (AtEnd()) Fail("引号未闭合");
    ++pos_;
    return out;
  }

  std::size_t CharBytes(std::size_t at) const {
    const auto u = static_cast<unsigned char>(css_[at]);
    std::size_t length = u < 0xC0 ? 1 : u < 0xE0 ? 2 : u < 0xF0 ? 3 : 4;
    return std::min(length, css_.size() - at);
  }

  static std::size_t CharacterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (char c : utf8) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
  }

  bool SkipSpaces() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsSpace(Peek())) ++pos_;
    return pos_ != start;
  }

  std::string_view css_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

std::variant<std::string, CssError> CssToXPath(std::string_view css) {
  Reader reader(css);
  try {
    std::string xpath = reader.SelectorList(false);
    if (!reader.AtEnd()) reader.Fail("无法识别的字符");
    return xpath;
  } catch (const Failure& failure) {
    return failure.error;
  }
}

}  // namespace ferrowick::html
