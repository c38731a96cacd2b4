#include "http/header_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace ferrowick::http {
namespace {

TEST(CapitalizeFirst, RaisesOnlyAnAsciiFirstLetter) {
  struct Case {
    std::string_view text, want;
  };
  for (const Case& c :
       std::initializer_list<Case>{{"user-agent", "User-agent"},
                                   {"Accept", "Accept"},
                                   {"", ""},
                                   {" x", " x"},
                                   {"1a", "1a"},
                                   {"\xD6\xD0x", "\xD6\xD0x"},  // a GBK lead byte is no letter
                                   {"z", "Z"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CapitalizeFirst(c.text), c.want);
  }
}

TEST(NormalizeHeaders, CapitalisesNamesAndDropsLinesWithoutColon) {
  struct Case {
    std::string_view text, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"accept-language: zh-cn\r\nno colon here\r\nuser-agent: x",
            "Accept-Language: zh-cn\r\nUser-Agent: x"},
           {"a: 1\r\n", "A: 1"},                              // trailing CR LF goes
           {"\r\na: 1\r\n\r\n\r\nb: 2\r\n", "A: 1\r\nB: 2"},  // blank lines go
           {"no colon at all", ""},
           {"", ""},
           {"\r\n\r\n", ""},
           {"referer:abc", "Referer:abc"},  // value part untouched
           {"content-TYPE: text/HTML", "Content-TYPE: text/HTML"},
           {"USER-AGENT: x", "USER-AGENT: x"},
           {"a--b: 1", "A--B: 1"},  // empty pieces stay empty
           {"x-: 1", "X-: 1"},      // a trailing dash survives
           {"-a: 1", "-A: 1"},
           {" host: a", " host: a"},  // a leading space keeps the letter low
           {"x-forwarded-for: a:b:c", "X-Forwarded-For: a:b:c"},
           {": empty name", ": empty name"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NormalizeHeaders(c.text), c.want);
  }
}

TEST(NormalizeHeaders, KeepsDoubleByteValuesIntact) {
  // "标题" in GBK: B1 EA CC E2.
  EXPECT_EQ(NormalizeHeaders("x-title: \xB1\xEA\xCC\xE2\r\n"), "X-Title: \xB1\xEA\xCC\xE2");
}

TEST(HeaderValue, TakesTheFirstLineThatBeginsWithTheName) {
  struct Case {
    std::string_view text, name, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Host: a\r\nConnection: keep-alive", "Connection", "keep-alive"},
           {"Connections: x\r\nConnection: y", "Connection", ""},  // lookup ends at line 1
           {"connection: close", "Connection", ""},                // letter case counts
           {"Host: a", "Connection", ""},
           {"Connection:close", "Connection", ""},               // needs ": "
           {"Connection: a: Connection: b", "Connection", "b"},  // after the last ": " marker
           {"", "Host", ""}}) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.name));
    EXPECT_EQ(HeaderValue(c.text, c.name), c.want);
  }
}

}  // namespace
}  // namespace ferrowick::http
