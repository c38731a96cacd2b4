// The HTML document model over real pages: parsing Text and UTF-8, reading
// an element's text, attributes and HTML back, removing nodes, and the memory
// bound.
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <string>

#include "html/document.h"
#include "html/internal/attribute_count.h"
#include "html/node_text.h"
#include "text/codecs.h"

namespace ferrowick::html {
namespace {

// The first element named `name` in document order.
xmlNode* FirstNamed(xmlNode* node, std::string_view name) {
  // Looks at the given node and its following siblings, going down into each one's children before
  // moving on, which gives document order. A call that starts from an inner element can therefore
  // also return something that comes after that element. A null node gives null, so a page without
  // a root needs no check.
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && ElementName(node) == name) return node;
    if (xmlNode* inner = FirstNamed(node->children, name)) return inner;
  }
  return nullptr;
}

// The same characters are checked in text and in an attribute, since they are read back by
// different functions, and once more in the serialised HTML, where they must come out as GB18030
// bytes and not as character references.
TEST(DocumentTest, ParsesTextPageAndKeepsEveryCharacter) {
  // 中 (GBK), 😀 (four-byte GB18030) in text and attribute.
  const text::Text page =
      "<html><body><div title=\"\xD6\xD0\">a \xD6\xD0 \x94\x39\xFC\x36"
      "</div></body></html>";
  Document doc = Document::FromText(page);
  ASSERT_FALSE(doc.Refused());
  xmlNode* div = FirstNamed(doc.Root(), "div");
  ASSERT_NE(div, nullptr);
  EXPECT_EQ(ElementText(div), "a \xD6\xD0 \x94\x39\xFC\x36");
  // The page spells the name `title`, so this lookup only succeeds if case is ignored. The next
  // line separates a missing attribute, which is nullopt, from an empty one.
  EXPECT_EQ(Attribute(div, "TITLE"), text::Text("\xD6\xD0"));
  EXPECT_EQ(Attribute(div, "id"), std::nullopt);
  EXPECT_EQ(OuterHtml(div), "<div title=\"\xD6\xD0\">a \xD6\xD0 \x94\x39\xFC\x36</div>");
}

TEST(DocumentTest, IgnoresMetaCharsetOfDecodedPage) {
  const text::Text page =
      "<html><head><meta charset=\"gbk\"></head><body><p>\xD6\xD0\xCE\xC4</p></body></html>";
  Document from_text = Document::FromText(page);
  EXPECT_EQ(ElementText(FirstNamed(from_text.Root(), "p")), "\xD6\xD0\xCE\xC4");
  // Here the parser's input is UTF-8 while the page still declares gbk. 中 is then the bytes E4 B8
  // AD, and obeying the declaration would turn them into other characters.
  Document from_utf8 = Document::FromUtf8(text::TextToUtf8(page));
  EXPECT_EQ(ElementText(FirstNamed(from_utf8.Root(), "p")), "\xD6\xD0\xCE\xC4");
}

TEST(DocumentTest, InnerHtmlOfNestedDivs) {
  const text::Text page =
      "<div id=c><div class=pic><img src=a.jpg></div><p>one &amp; two<br>three</p>"
      "<div class=share>x</div></div><div>after</div>";
  Document doc = Document::FromText(page);
  xmlNode* div = FirstNamed(doc.Root(), "div");
  // The markup is written anew, not copied: unquoted attributes gain quotes, `&amp;` stays escaped
  // and `<br>` gets no end tag. The first inner `</div>` must not end the outer element, and the
  // "after" block stays out.
  EXPECT_EQ(InnerHtml(div),
            "<div class=\"pic\"><img src=\"a.jpg\"></div><p>one &amp; two<br>three</p>"
            "<div class=\"share\">x</div>");
  // Text is joined with nothing in between: neither `<br>` nor the end of a block adds a space or
  // line break, so "two", "three" and "x" run together.
  EXPECT_EQ(ElementText(div), "one & twothreex");
}

TEST(DocumentTest, RemoveNodeAndSetAttribute) {
  Document doc = Document::FromText("<div><script>x()</script><img src=b.gif>t</div>");
  xmlNode* div = FirstNamed(doc.Root(), "div");
  RemoveNode(FirstNamed(div, "script"));
  xmlNode* img = FirstNamed(div, "img");
  // `src` already exists and is replaced, while `alt` on the next line is new and gets added.
  SetAttribute(img, "src", "http://h/\xD6\xD0.jpg");
  SetAttribute(img, "alt", "\xD6\xD0");
  EXPECT_EQ(Attribute(img, "src"), text::Text("http://h/\xD6\xD0.jpg"));
  // `Attribute` returns the value as it was set, but a URL attribute is percent-encoded from its
  // UTF-8 bytes when written out, so 中 becomes %E4%B8%AD in `src` and stays GB18030 in `alt`.
  EXPECT_EQ(InnerHtml(div), "<img src=\"http://h/%E4%B8%AD.jpg\" alt=\"\xD6\xD0\">t");
}

TEST(DocumentTest, SurvivesOddInput) {
  // The explicit length 5 keeps the two NUL bytes in the string, which would otherwise end at the
  // first one.
  for (const std::string& page : {std::string(), std::string("\0\0<p>", 5), std::string("<<<>>>"),
                                  std::string(5000, '<') + "div", std::string("\xFF\xFE<a")}) {
    Document doc = Document::FromText(page);
    EXPECT_NE(doc.Doc(), nullptr);
    // The results are not compared; the check is that both calls return for whatever root such a
    // page has.
    InnerHtml(doc.Root());
    ElementText(doc.Root());
  }
  // Nesting 20000 levels deep tests the parser's depth handling. Only the document pointer is
  // checked, so the test does not say how much of the tree is kept.
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<div>";
  Document doc = Document::FromText(deep);
  EXPECT_NE(doc.Doc(), nullptr);
}

TEST(DocumentTest, MemoryStaysWithinTenTimesThePage) {
  // An article page of 8 MB: paragraphs in nested blocks.
  std::string page = "<html><body>";
  while (page.size() < (std::size_t{8} << 20)) {
    page += "<div class=\"post\"><h2><a href=\"/2024/a.html\">A title</a></h2><p>";
    // Six sentences of 48 bytes make 288 of the block's 363 bytes plain text, so the page needs
    // few nodes for its size.
    for (int i = 0; i < 6; ++i) page += "Some words of an article, as a page holds them. ";
    page += "</p></div>\n";
  }
  Document article = Document::FromUtf8(page);
  EXPECT_FALSE(article.Refused());
  EXPECT_LE(article.PeakBytes(), page.size() * kMemoryFactor);
  EXPECT_NE(FirstNamed(article.Root(), "p"), nullptr);

  // A hostile page: each "<br>" costs a node of far more than its bytes.
  std::string hostile = "<p>";
  while (hostile.size() < (std::size_t{8} << 20)) hostile += "<br>";
  // At four bytes a tag, 8 MB hold about two million elements. The refusal leaves no root, and the
  // peak must stay within the factor plus 1 MB, which shows that parsing stopped at the bound and
  // was not merely judged afterwards.
  Document refused = Document::FromUtf8(hostile);
  EXPECT_TRUE(refused.Refused());
  EXPECT_EQ(refused.Root(), nullptr);
  EXPECT_LE(refused.PeakBytes(), hostile.size() * kMemoryFactor + (std::size_t{1} << 20));
}

}  // namespace
}  // namespace ferrowick::html

namespace ferrowick::html {
namespace {

TEST(DocumentAttributes, CountsTheTagWithTheMostAttributes) {
  const struct {
    std::string_view page;
    std::size_t most;
  } cases[] = {
      {"", 0},
      {"<p>text</p>", 0},
      {"<a href=x class='a b c' title=\"> x y\" hidden>", 4},
      {"<div a b><p c d e f/>", 4},
      {"<script>if (a <b c d e f g) {}</script><i x>", 1},
      {"<!-- <p a b c d> --><p a>", 1},
      {"<title><b a b c</title><p a b>", 2},
      {"a < b c d e > f", 0},
  };
  // The count is made on the page's source. A quoted value is one attribute whatever it holds, `>`
  // included, and the `/` of `<p c d e f/>` adds none. Script, comment and title contents are
  // skipped: `<b a b c` inside the title would give 3, but the answer is 2 from the `<p>`. A `<`
  // followed by a space opens no tag.
  for (const auto& c : cases) {
    EXPECT_EQ(internal::MostAttributes(c.page), c.most) << c.page;
  }
}

TEST(DocumentAttributes, ATagOfTooManyAttributesIsRefused) {
  std::string many = "<p";
  // The numbered names are all different, so none of them can be dropped as a duplicate.
  for (int i = 0; i < 1000000; ++i) many += " a" + std::to_string(i);
  many += ">x</p>";
  EXPECT_TRUE(Document::FromUtf8(many).Refused());
  std::string fine = "<p";
  // Exactly `kMostAttributes` attributes still pass, so the limit itself is allowed. Each value
  // contains a space, and a count that split quoted values would go over the limit and refuse the
  // page.
  for (std::size_t i = 0; i < kMostAttributes; ++i) fine += " a" + std::to_string(i) + "='1 2'";
  fine += ">x</p>";
  Document parsed = Document::FromUtf8(fine);
  EXPECT_FALSE(parsed.Refused());
  EXPECT_EQ(ElementText(parsed.Root()), "x");
}

}  // namespace
}  // namespace ferrowick::html
