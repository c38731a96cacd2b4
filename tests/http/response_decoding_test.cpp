// DecodeResponseText: which pages are re-encoded from their declared charset
// and which come back byte for byte.
#include "http/response_decoding.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "regex/regex.h"
#include "text/code_page.h"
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

// The decoding written out step by step with a Regex object of its own: the
// body up to its first zero byte, the first match of the meta pattern in its
// first 1024 bytes, then the declared set unless it is gbk or gb2312.
text::Text ReferenceDecode(std::string_view body) {
  const text::Text result(body.substr(0, body.find('\0')));
  regex::Regex regex;
  if (!regex.Search("<meta.+?charset=[^\\w]?([-\\w]+)", text::LeftBytes(result, 1024))) {
    return result;
  }
  const text::Text charset = regex.SubMatchText(1, 1);
  if (charset.empty() || charset == "gbk" || charset == "gb2312") return result;
  return text::DecodeFromCharset(body, charset).value_or(result);
}

TEST(DecodeResponseText, MetaTagEdgesAsTheRegexObjectSeesThem) {
  // U+017F, the long s, in GB18030: the pattern's caseless "s" matches it.
  const std::string long_s = "\x81\x30\x97\x37";
  struct Case {
    std::string name, page;
    bool decoded;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"long s in charset", "<meta char" + long_s + "et=utf-8>\xC3\xA9", true},
           {"long s in capitals around it", "<META CHAR" + long_s + "ET=UTF-8>\xC3\xA9", true},
           {"mixed case", "<mEtA cHaRsEt=utf-8>\xC3\xA9", true},
           {"no charset= at all", "<meta name=x content=charset>\xC3\xA9", false},
           {"charset without =", "<meta charset utf-8>\xC3\xA9", false},
           {"charset= before the meta", "charset=utf-8 <meta>\xC3\xA9", false},
           {"a Chinese character as the one non-word character",
            "<meta charset=\xD6\xD0utf-8>\xC3\xA9", true},
           {"two non-word characters", "<meta charset=\"'utf-8>\xC3\xA9", false},
           {"the first of two tags counts", "<meta charset=utf-8><meta charset=big5>\xC3\xA9",
            true},
           {"the first of two tags is gbk", "<meta charset=gbk><meta charset=utf-8>\xC3\xA9",
            false},
           {"double-byte characters before the tag", "\xD6\xD0\xCE\xC4<meta charset=utf-8>\xC3\xA9",
            true},
           // 0x81 and the "c" after it are one double-byte character: no "charset".
           {"ASCII trail bytes spelling charset=",
            "<meta \x81"
            "charset=utf-8>\xC3\xA9",
            false},
           {"lead byte just before charset",
            "<meta\x81"
            "charset=utf-8>\xC3\xA9",
            false},
           {"name cut by byte 1024 to the unknown utf-",
            std::string(1024 - 18, ' ') + "<meta charset=utf-8>\xC3\xA9", false},
           {"name ending at byte 1024",
            std::string(1024 - 19, ' ') + "<meta charset=utf-8>\xC3\xA9", true},
           {"= just past byte 1024", std::string(1024 - 13, ' ') + "<meta charset=utf-8>\xC3\xA9",
            false},
           // Three UTF-8 bytes for every byte: the Regex object matches this
           // head by its compiled machine code rather than its interpreter.
           {"a head whose UTF-8 form passes 2 KB",
            std::string(900, '\x80') + "<meta charset=utf-8>\xC3\xA9", true},
           {"euro byte in the name", "<meta charset=utf\x80-8>\xC3\xA9", false},
       }) {
    SCOPED_TRACE(c.name);
    const text::Text want = ReferenceDecode(c.page);
    EXPECT_EQ(DecodeResponseText(c.page), want);
    EXPECT_EQ(want != c.page.substr(0, c.page.find('\0')), c.decoded);
  }
}

TEST(DecodeResponseText, RandomHeadsMatchTheRegexObject) {
  // Heads glued from the pieces the pattern cares about, in any order: each
  // decodes exactly as the step-by-step reference does.
  const std::vector<std::string> pieces = {
      "<meta",    "<META ",   "charset", "CharSet",  "char", "\x81\x30\x97\x37",
      "set",      "SeT",      "et",      "=",        "=\"",  "'",
      " ",        "\n",       "utf-8",   "UTF8",     "big5", "gbk",
      "gb2312",   "x-none",   "_-",      "\xD6\xD0", "\x81", "\x80",
      "\xC3\xA9", "\xA4\xA4", ">",       "c",        "s",    "S",
      "\0"};
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 40);
  for (int i = 0; i < 3000; ++i) {
    std::string page;
    for (int n = length(random); n > 0; --n) page += pieces[piece(random)];
    if (i % 10 == 0) page = std::string(1000, ' ') + page;  // across byte 1024
    SCOPED_TRACE(page);
    ASSERT_EQ(DecodeResponseText(page), ReferenceDecode(page));
  }
}

TEST(DecodeResponseText, ThreadsDecodingDifferentCharsetsAtOnce) {
  struct Case {
    std::string page, want;
  };
  const std::vector<Case> cases = {
      {Page("<meta charset=utf-8>", kZhongWenUtf8), Page("<meta charset=utf-8>", kZhongWenGbk)},
      {Page("<meta charset=Big5>", "\xA4\xA4\xA4\xE5"), Page("<meta charset=Big5>", kZhongWenGbk)},
      {Page("<meta charset=shift_jis>", "\x93\xFA\x96\x7B"),
       Page("<meta charset=shift_jis>", "\xC8\xD5\xB1\xBE")},
      {Page("<meta charset=EUC-KR>", "\xC7\xD1"),
       Page("<meta charset=EUC-KR>", "\x83\x36\x84\x33")},
      {Page("<meta charset=windows-1252>", "caf\xE9"),
       Page("<meta charset=windows-1252>", "caf\xA8\xA6")},
      {Page("<meta charset=iso-2022-jp>", "\x1B$B\x46\x7C\x1B(B"),
       Page("<meta charset=iso-2022-jp>", "\xC8\xD5")},
      {Page("<meta charset=utf-8>", "\xE4\xB8"),  // cut inside a character
       Page("<meta charset=utf-8>", "\x84\x31\xA4\x37")},
      {Page("<meta charset=gb2312>", kZhongWenGbk), Page("<meta charset=gb2312>", kZhongWenGbk)},
      {Page("", kZhongWenGbk), Page("", kZhongWenGbk)},
      {Page("<meta charset=x-no-such-set>", kZhongWenUtf8),
       Page("<meta charset=x-no-such-set>", kZhongWenUtf8)},
  };
  constexpr int kThreads = 6;
  constexpr int kRounds = 40;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread walks the cases from its own start, so different threads
      // decode different charsets at the same moment.
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
          const Case& c = cases[(i + static_cast<std::size_t>(t)) % cases.size()];
          if (DecodeResponseText(c.page) != c.want) ++wrong[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0);
  }
}

}  // namespace
}  // namespace ferrowick::http
