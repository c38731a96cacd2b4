// Log lines built by AppendLog, read back from the in-memory window.
#include "ui/log.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <regex>
#include <stdexcept>
#include <string>

#include "support/memory_window.h"
#include "text/codecs.h"

namespace ferrowick::ui {
namespace {

TEST(AppendLog, ControlCharactersInAMessageBecomeSpaces) {
  struct Case {
    std::string name, message, want;
  };
  // Each control byte turns into exactly one space, so lengths stay equal: the tab, NUL, ESC, DEL
  // case is 11 bytes before and after. Its explicit length keeps the NUL from ending the literal
  // early. The 27 bytes of the C0 case leave out NUL, tab, LF, CR and ESC, which other cases
  // cover.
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
    // The stamp is 11 bytes: two brackets, eight for the time and a space. A shorter line fails
    // here and leaves the test before substr(11) could throw.
    ASSERT_TRUE(std::regex_match(line.substr(0, 11), std::regex(R"(\[\d\d:\d\d:\d\d\] )"))) << line;
    // The closing CR LF is the only line break allowed, so a message with a stamp of its own stays
    // within one line.
    EXPECT_EQ(line.substr(11), c.want + "\r\n");
  }
}

TEST(RunLogged, WhatWorkThrowsEndsItWithOneLineNamingTheReason) {
  struct Case {
    std::string name;
    std::function<void()> work;
    bool want_result;
    std::string want_line;  // after "[hh:mm:ss] "; empty: no line
  };
  // RunLogged gets the prefix already converted from UTF-8. std::bad_alloc is a std::exception
  // too, yet its line has a fixed wording in place of what().
  const std::string prefix = text::Utf8ToText("采集任务出错:");
  for (const Case& c : std::initializer_list<Case>{
           {"returns", [] {}, true, ""},
           {"out of memory", [] { throw std::bad_alloc(); }, false,
            prefix + text::Utf8ToText("内存不足")},
           {"a standard exception", [] { throw std::runtime_error("disk on fire"); }, false,
            prefix + "disk on fire"},
           {"anything else", [] { throw 7; }, false, prefix + text::Utf8ToText("未知错误")},
       }) {
    SCOPED_TRACE(c.name);
    testing::MemoryWindow window;
    EXPECT_EQ(RunLogged(window, prefix, c.work), c.want_result);
    const std::string log = window.LogText();
    if (c.want_line.empty()) {
      EXPECT_EQ(log, "");
    } else {
      // Comparing everything after the stamp also rules out a second line.
      ASSERT_GE(log.size(), 11u);
      EXPECT_EQ(log.substr(11), c.want_line + "\r\n");
    }
  }
}

}  // namespace
}  // namespace ferrowick::ui
