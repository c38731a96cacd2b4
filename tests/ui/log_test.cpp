// Log lines built by AppendLog, read back from the in-memory window.
#include "ui/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/memory_window.h"

namespace ferrowick::ui {
namespace {

TEST(AppendLog, ControlCharactersInAMessageBecomeSpaces) {
  struct Case {
    std::string name, message, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"plain", "程序执行完毕", "程序执行完毕"},
           {"CR LF and a forged line", "a\r\n[00:00:00] 登录成功", "a  [00:00:00] 登录成功"},
           {"lone CR", "a\rb", "a b"},
           {"lone LF", "a\nb", "a b"},
           {"tab, NUL, ESC, DEL", std::string("a\tb\0c\x1B[2Jd\x7F", 11), "a b c [2Jd "},
           {"every C0 byte", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F"
                                         "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1C\x1D"
                                         "\x1E\x1F"),
            std::string(27, ' ')},
           // GB18030 double-byte (正在) and four-byte (U+1F600) characters are
           // untouched: none of their bytes is a control character.
           {"GB18030 kept", "\xD5\xFD\xD4\xDA\x94\x39\xFC\x36\r\n", "\xD5\xFD\xD4\xDA\x94\x39\xFC\x36  "},
           {"bytes 0x20 and 0x80-0xFF kept", " ~\x80\xFE\xFF", " ~\x80\xFE\xFF"},
           {"empty", "", ""},
       }) {
    SCOPED_TRACE(c.name);
    testing::MemoryWindow window;
    AppendLog(window, c.message);
    const std::string line = window.LogText();
    ASSERT_TRUE(std::regex_match(line.substr(0, 11), std::regex(R"(\[\d\d:\d\d:\d\d\] )"))) << line;
    EXPECT_EQ(line.substr(11), c.want + "\r\n");
  }
}

}  // namespace
}  // namespace ferrowick::ui
