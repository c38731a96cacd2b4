// The run-by-run conversions between Text and UTF-8 give what the text
// module's whole conversions give, on odd byte sequences and on every real
// article page of the extraction fixtures.
#include "html/internal/text_runs.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "http/response_decoding.h"
#include "text/codecs.h"

namespace ferrowick::html::internal {
namespace {

TEST(TextRuns, EqualTheWholeConversions) {
  const std::string cases[] = {
      "",
      "plain ascii <p>",
      "a\xD6\xD0"
      "b",
      "\x81\x40z",           // a trail byte in the ASCII range
      "x\x94\x39\xFC\x36y",  // a four-byte character
      "\x80 euro",           // a lone 0x80
      "end\xD6",             // a lead byte cut off at the end
      "\x81\x7F!",           // no character
      "\xFF\xFE<a>",
      "\x94\x39\xFC",  // a four-byte character cut short
      "\xD6\xD0\xCE\xC4<b>\xB1\xEA\xCC\xE2</b>\xA3\xAC",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(TextRunsToUtf8(text), text::TextToUtf8(text)) << text;
    const std::string utf8 = text::TextToUtf8(text);
    EXPECT_EQ(Utf8RunsToText(utf8), text::Utf8ToText(utf8)) << text;
  }
  for (const std::string utf8 : {"a\xE4\xB8\xAD"
                                 "b",
                                 "\xF0\x9F\x98\x80!",
                                 "bad\xFF"
                                 "x",
                                 "\xC3"}) {
    EXPECT_EQ(Utf8RunsToText(utf8), text::Utf8ToText(utf8)) << utf8;
  }
}

TEST(TextRuns, EqualTheWholeConversionsOnRealPages) {
  const std::filesystem::path root = FERROWICK_EXTRACTION_PAGES;
  int pages = 0;
  for (const char* corpus : {"zyte", "zh"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / corpus)) {
      if (entry.path().extension() != ".gz") continue;
      gzFile file = gzopen(entry.path().c_str(), "rb");
      ASSERT_NE(file, nullptr);
      std::string bytes;
      char buffer[65536];
      for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
      gzclose(file);
      const std::string text = http::DecodeResponseText(bytes);
      const std::string utf8 = TextRunsToUtf8(text);
      EXPECT_EQ(utf8, text::TextToUtf8(text)) << entry.path();
      EXPECT_EQ(Utf8RunsToText(utf8), text::Utf8ToText(utf8)) << entry.path();
      ++pages;
    }
  }
  EXPECT_EQ(pages, 82);
}

}  // namespace
}  // namespace ferrowick::html::internal
