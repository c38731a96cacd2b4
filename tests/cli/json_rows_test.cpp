// The JSON Lines row of ferrowick-run: every text escaped so that a JSON
// reader gives back exactly the UTF-8 of the cell.
#include "cli/json_rows.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "text/codecs.h"

namespace ferrowick::cli {
namespace {

TEST(JsonRows, EscapesWhatJsonNeedsAndKeepsEveryOtherByte) {
  struct Case {
    std::string name;
    std::string utf8;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {"empty", "", "\"\""},
           {"plain, longer than a word", "abcdefghijklmnop", "\"abcdefghijklmnop\""},
           {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
           {"line ends and tab", "x\r\n\ty", "\"x\\r\\n\\ty\""},
           {"other controls", std::string("\x01\x1f\b\f\0z", 6), "\"\\u0001\\u001f\\b\\f\\u0000z\""},
           {"escape after eight plain bytes", "12345678\"", "\"12345678\\\"\""},
           {"DEL and non-ASCII stay", "\x7f中𠮷😀", "\"\x7f中𠮷😀\""},
       }) {
    SCOPED_TRACE(c.name);
    std::string out;
    AppendJsonString(out, c.utf8);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), c.utf8);
  }
}

TEST(JsonRows, RowHoldsTheCellsAsUtf8InItsFieldOrder) {
  const std::string title = "生僻字𠮷与表情😀：\"第2篇\"";
  const std::string content = "<p>正文\r\n第二行</p>\t<img src=\"/uploads/a.png\">";
  const std::string line = JsonRow(7, "http://127.0.0.1:1/news/article-7.html",
                                   text::Utf8ToText(title), text::Utf8ToText(content));
  EXPECT_TRUE(line.starts_with("{\"id\":7,\"url\":\"http://127.0.0.1:1/news/article-7.html\","
                               "\"title\":"))
      << line;
  const nlohmann::json row = nlohmann::json::parse(line);
  EXPECT_EQ(row.at("id"), 7);
  EXPECT_EQ(row.at("title"), title);
  EXPECT_EQ(row.at("content"), content);
  // A byte that forms no character comes out as U+FFFD, as TextToUtf8 gives it.
  const nlohmann::json broken = nlohmann::json::parse(JsonRow(1, "", "a\x81", ""));
  EXPECT_EQ(broken.at("title"), text::TextToUtf8("a\x81"));
}

}  // namespace
}  // namespace ferrowick::cli
