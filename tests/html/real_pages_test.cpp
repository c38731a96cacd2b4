// Selectors on real article pages (the extraction fixtures: news and blog
// pages of real sites, English and Chinese, UTF-8, GB2312 and GBK): each page
// is decoded as the scrape decodes a response, parsed, and a selector written
// for it finds the element holding the whole article, from the first words of
// its known text to the last.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "html/document.h"
#include "html/node_text.h"
#include "html/selector.h"
#include "http/response_decoding.h"
#include "text/codecs.h"

namespace ferrowick::html {
namespace {

const std::string kPages = FERROWICK_EXTRACTION_PAGES;

std::string Gunzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  std::string bytes;
  char buffer[65536];
  for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  gzclose(file);
  return bytes;
}

// The text without any white space, so that line breaks and indentation
// of the page and of the known text do not matter.
std::string Squeezed(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') out += c;
  }
  return out;
}

// The first / last `n` bytes of `utf8`, cut at character boundaries.
std::string Head(const std::string& utf8, std::size_t n) {
  while (n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) ++n;
  return utf8.substr(0, n);
}
std::string Tail(const std::string& utf8, std::size_t n) {
  if (n >= utf8.size()) return utf8;
  std::size_t at = utf8.size() - n;
  while (at > 0 && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) --at;
  return utf8.substr(at);
}

TEST(RealPages, ASelectorWrittenForAPageFindsItsArticle) {
  const struct {
    const char* corpus;
    const char* id;
    const char* selector;
  } cases[] = {
      {"zyte", "08f793762792bd252c75fb57544cdf506ffcc04785136cb87503f02364b82b56",
       "div#article-main-body"},
      {"zyte", "1f765c48780665e89cc3af1f7c9af47876e9fae9b5be4a936b0649e10f5e3198",
       "div.b-article__text"},
      {"zyte", "287e4d9f4af31733aad6534aefb2bd00fb344ec8d6ebf1ac99dbc4d762da0ca4",
       "section.article-page"},
      {"zh", "2397c95d-2de8-4ca5-a569-4fffd20b9d50", "(//div[@class='articles_main'])[1]"},
      {"zh", "c4d032a1-45cd-4c77-a84e-90e2f8895039", "div.xs8.text-big"},
      {"zh", "77fa9435-93a8-401b-a264-a3f5909d5ea7", "div.t_msg"},
  };
  std::map<std::string, nlohmann::json> truths;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.corpus) + "/" + c.id);
    if (!truths.count(c.corpus)) {
      std::ifstream in(kPages + "/" + c.corpus + "/truth.json");
      truths[c.corpus] = nlohmann::json::parse(in);
    }
    const std::string truth = Squeezed(truths[c.corpus][c.id]["articleBody"].get<std::string>());
    const std::string bytes = Gunzip(kPages + "/" + c.corpus + "/" + c.id + ".html.gz");
    ASSERT_FALSE(bytes.empty());
    const Document page = Document::FromText(http::DecodeResponseText(bytes));
    ASSERT_FALSE(page.Refused());
    auto compiled = Selector::Compile(c.selector);
    ASSERT_TRUE(std::holds_alternative<Selector>(compiled));
    const auto matched = Select(page, std::get<Selector>(compiled));
    ASSERT_FALSE(matched.empty());
    const std::string found = Squeezed(text::TextToUtf8(ElementText(matched.front())));
    EXPECT_NE(found.find(Head(truth, 60)), std::string::npos) << Head(truth, 60);
    EXPECT_NE(found.find(Tail(truth, 60)), std::string::npos) << Tail(truth, 60);
    // Its inner HTML holds the same text as markup.
    EXPECT_GT(InnerHtml(matched.front()).size(), ElementText(matched.front()).size() / 2);
  }
}

TEST(RealPages, EveryPageParsesWithinTheMemoryBound) {
  for (const char* corpus : {"zyte", "zh"}) {
    std::ifstream in(kPages + "/" + corpus + "/truth.json");
    const nlohmann::json truth = nlohmann::json::parse(in);
    for (const auto& [id, unused] : truth.items()) {
      const std::string bytes = Gunzip(kPages + "/" + corpus + "/" + id + ".html.gz");
      if (bytes.empty()) continue;
      const text::Text decoded = http::DecodeResponseText(bytes);
      const Document page = Document::FromText(decoded);
      EXPECT_FALSE(page.Refused()) << id;
      EXPECT_LE(page.PeakBytes(), std::max(decoded.size() * kMemoryFactor, kMemoryFloor)) << id;
      EXPECT_NE(page.Root(), nullptr) << id;
    }
  }
}

}  // namespace
}  // namespace ferrowick::html
