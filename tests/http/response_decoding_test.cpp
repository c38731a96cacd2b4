// DecodeResponseText: which pages are re-encoded from their declared charset
// and which come back byte for byte.
#include "http/response_decoding.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "text/codecs.h"

namespace ferrowick::http {
namespace {

using std::string_literals::operator""s;

// 中文 in UTF-8 and in GB18030 (= GBK), and 😀 in both.
constexpr std::string_view kZhongWenUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
constexpr std::string_view kZhongWenGbk = "\xD6\xD0\xCE\xC4";
constexpr std::string_view kEmojiUtf8 = "\xF0\x9F\x98\x80";
constexpr std::string_view kEmojiText = "\x94\x39\xFC\x36";

std::string Page(std::string_view head, std::string_view body) {
  return "<html><head>" + std::string(head) + "<title>t</title></head><body>" + std::string(body) +
         "</body></html>";
}

TEST(DecodeResponseText, Utf8PageRoundTrips) {
  const std::string body =
      std::string(kZhongWenUtf8) + " " + std::string(kEmojiUtf8) + " <b>ok</b>";
  const std::string page = Page("<meta charset='utf-8'>", body);
  const text::Text decoded = DecodeResponseText(page);
  EXPECT_EQ(decoded, Page("<meta charset='utf-8'>", std::string(kZhongWenGbk) + " " +
                                                        std::string(kEmojiText) + " <b>ok</b>"));
  EXPECT_EQ(text::TextToUtf8(decoded), page);  // nothing is lost on the way
}

TEST(DecodeResponseText, DeclaredCharsets) {
  struct Case {
    std::string name, page, want;
  };
  const std::string gbk_page = Page("<meta charset=gb2312>", kZhongWenGbk);
  for (const Case& c : std::initializer_list<Case>{
           {"http-equiv form",
            Page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
                 kZhongWenUtf8),
            Page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
                 kZhongWenGbk)},
           {"UTF8 in capitals", Page("<META CHARSET=\"UTF8\">", kZhongWenUtf8),
            Page("<META CHARSET=\"UTF8\">", kZhongWenGbk)},
           {"big5", Page("<meta charset=Big5>", "\xA4\xA4\xA4\xE5"),
            Page("<meta charset=Big5>", kZhongWenGbk)},
           {"shift_jis", Page("<meta charset=shift_jis>", "\x93\xFA\x96\x7B"),
            Page("<meta charset=shift_jis>", "\xC8\xD5\xB1\xBE")},
           {"euc-kr", Page("<meta charset=EUC-KR>", "\xC7\xD1"),
            Page("<meta charset=EUC-KR>", "\x83\x36\x84\x33")},
           {"windows-1252", Page("<meta charset=windows-1252>", "caf\xE9 \x80"),
            Page("<meta charset=windows-1252>", "caf\xA8\xA6 \xA2\xE3")},
           {"iso-8859-1", Page("<meta charset=ISO-8859-1>", "\xE9"),
            Page("<meta charset=ISO-8859-1>", "\xA8\xA6")},
           {"gb2312 passes byte for byte", gbk_page, gbk_page},
           {"gbk passes byte for byte", Page("<meta charset=gbk>", "\x80\xFF"),
            Page("<meta charset=gbk>", "\x80\xFF")},
           // In capitals the name goes through the decoder, with the same characters.
           {"GBK in capitals", Page("<meta charset=GBK>", kZhongWenGbk),
            Page("<meta charset=GBK>", kZhongWenGbk)},
           {"unknown name", Page("<meta charset=x-no-such-set>", kZhongWenUtf8),
            Page("<meta charset=x-no-such-set>", kZhongWenUtf8)},
           {"no meta, even for UTF-8 text", Page("", kZhongWenUtf8), Page("", kZhongWenUtf8)},
           {"meta split over two lines", Page("<meta\ncharset=utf-8>", kZhongWenUtf8),
            Page("<meta\ncharset=utf-8>", kZhongWenUtf8)},
           {"meta after byte 1024",
            std::string(1024, ' ') + Page("<meta charset=utf-8>", kZhongWenUtf8),
            std::string(1024, ' ') + Page("<meta charset=utf-8>", kZhongWenUtf8)},
           {"meta ending just inside byte 1024",
            std::string(1024 - 21, ' ') + "<meta charset=utf-8>" + std::string(kZhongWenUtf8),
            std::string(1024 - 21, ' ') + "<meta charset=utf-8>" + std::string(kZhongWenGbk)},
           {"empty body", "", ""},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeResponseText(c.page), c.want);
  }
}

TEST(DecodeResponseText, ZeroBytes) {
  // Without re-encoding the body ends at its first zero byte …
  EXPECT_EQ(DecodeResponseText("<p>a\0b</p>"s), "<p>a");
  // … and a zero byte before the meta tag hides the tag too.
  EXPECT_EQ(DecodeResponseText("\0<meta charset=utf-8>"s), "");
  // Decoded from a declared set, the whole body counts.
  EXPECT_EQ(DecodeResponseText("<meta charset=utf-8>a\0"s + std::string(kZhongWenUtf8)),
            "<meta charset=utf-8>a\0"s + std::string(kZhongWenGbk));
}

TEST(DecodeResponseText, InvalidBytesInADeclaredSet) {
  EXPECT_EQ(DecodeResponseText("<meta charset=utf-8>\xFF"), "<meta charset=utf-8>\x84\x31\xA4\x37");
}

}  // namespace
}  // namespace ferrowick::http
