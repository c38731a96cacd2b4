// Selectors over one page: each CSS form against the elements it must match,
// XPath taken as it is, and malformed selectors refused with the place they
// fail.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "html/document.h"
#include "html/node_text.h"
#include "html/selector.h"

namespace ferrowick::html {
namespace {

// Details the cases depend on: `main` has two classes, so whole-value and word matches differ;
// `s1` stands between `p3` and `p4`, so `+` and `~` differ; the title of `p3` contains a quote;
// one id is not ASCII. Adding an element or changing the order changes the expected ids of many
// cases.
constexpr std::string_view kPage =
    "<html><head><base href=\"http://h/b/\"></head><body>"
    "<div id=\"main\" class=\"post big\" data-x=\"a-b\">"
    "<p id=p1 class=\"lead\">one</p><p id=p2 lang=\"en-us\">two</p>"
    "<div class=\"pic\"><img id=i1 src=\"blank.gif\" data-original=\"/real.jpg\"></div>"
    "<p id=p3 title=\"x'y\">three</p><span id=s1>s</span><p id=p4>four</p>"
    "</div>"
    "<ul id=list><li id=l1>1</li><li id=l2>2</li><li id=l3>3</li><li id=l4>4</li>"
    "<li id=l5>5</li></ul>"
    "<a id=a1 href=\"http://h/x\">x</a><a id=a2 href=\"../y.html?q=1\">y</a>"
    "<a id=a3 href=\"//cdn.h/z.png\">z</a><div id=\"\xD6\xD0\">cn</div>"
    "</body></html>";

// The ids of the matched elements, joined by spaces.
std::string Ids(const Document& doc, std::string_view css) {
  // A refused selector becomes the string "error at N", so in the tables it shows up as a mismatch
  // with its position and does not pass for an empty result.
  auto compiled = Selector::Compile(css);
  if (auto* error = std::get_if<SelectorError>(&compiled)) {
    return "error at " + std::to_string(error->position);
  }
  std::string ids;
  for (xmlNode* node : Select(doc, std::get<Selector>(compiled))) {
    if (!ids.empty()) ids += ' ';
    // An element without an id is listed as "?", so an unexpected match cannot go unnoticed.
    ids += Attribute(node, "id").value_or("?");
  }
  return ids;
}

TEST(SelectorTest, EachCssForm) {
  const Document doc = Document::FromText(kPage);
  const struct {
    std::string_view css;
    std::string_view ids;
  } cases[] = {
      {"li", "l1 l2 l3 l4 l5"},
      {"LI", "l1 l2 l3 l4 l5"},
      {"#p2", "p2"},
      {"#\xD6\xD0", "\xD6\xD0"},
      {".lead", "p1"},
      {"div.post.big", "main"},
      {".post.small", ""},
      {"p[lang]", "p2"},
      {"[title=\"x'y\"]", "p3"},
      {"div[class=post]", ""},
      {"div[class~=big]", "main"},
      {"div[class~=bi]", ""},
      {"p[lang|=en]", "p2"},
      {"a[href^=\"http:\"]", "a1"},
      {"a[href$='.png']", "a3"},
      {"a[href*=\"y.h\"]", "a2"},
      {"a[href^=\"\"]", ""},
      {"[data-x]", "main"},
      {"#main p", "p1 p2 p3 p4"},
      {"#main > p", "p1 p2 p3 p4"},
      {"body > p", ""},
      {"div img", "i1"},
      {"#p1 + p", "p2"},
      {"#p3 + p", ""},
      {"#p3 ~ p", "p4"},
      {"li:first-child", "l1"},
      {"li:last-child", "l5"},
      {"li:nth-child(2)", "l2"},
      {"li:nth-child(odd)", "l1 l3 l5"},
      {"li:nth-child(even)", "l2 l4"},
      {"li:nth-child(2n+1)", "l1 l3 l5"},
      {"li:nth-child(3n)", "l3"},
      {"li:nth-child(-n+2)", "l1 l2"},
      {"li:nth-child(n+4)", "l4 l5"},
      {"li:nth-child( 2n - 1 )", "l1 l3 l5"},
      {"li:nth-last-child(1)", "l5"},
      {"img:only-child", "i1"},
      {"#main > :not(p):not(div)", "s1"},
      {"#main > *:not(p, div)", "s1"},
      {"li:not(:first-child):not(:last-child)", "l2 l3 l4"},
      {"#p4, #p1", "p1 p4"},
      {"#p1, p#p1", "p1"},
      {"  #p1  ", "p1"},
      {"div#\\6d ain", "main"},
  };
  // Results come in document order without repeats: "#p4, #p1" gives "p1 p4", and "#p1, p#p1"
  // gives `p1` once. In `-n+2`, n = 0 and 1 give children 2 and 1; in `2n - 1`, n = 1, 2, 3 give
  // 1, 3, 5. `[href^=""]` matches nothing, although every string starts with the empty one. In
  // `\6d ain` the hex escape is "m" and the space only ends it, leaving "main".
  for (const auto& c : cases) {
    EXPECT_EQ(Ids(doc, c.css), c.ids) << c.css;
  }
}

TEST(SelectorTest, XPathIsTakenAsItIs) {
  const Document doc = Document::FromText(kPage);
  const struct {
    std::string_view xpath;
    std::string_view ids;
  } cases[] = {
      {"//li[position() > 3]", "l4 l5"},
      {"(//p)[last()]", "p4"},
      {"//div[@id='main']/p[contains(., 'thr')]", "p3"},
      {"/html/body/a", "a1 a2 a3"},
  };
  // These selectors begin with `/` or `(`, which marks them as XPath. The parentheses in
  // `(//p)[last()]` make it the last `p` of the whole page, not the last within each parent.
  for (const auto& c : cases) {
    EXPECT_EQ(Ids(doc, c.xpath), c.ids) << c.xpath;
  }
  // XPath can also select attributes. They come back as `xmlNode*` like elements, and
  // `ElementText` reads their value. The second is the link of `a2`, exactly as written in the
  // page and not resolved against its `<base>`.
  auto href = Selector::Compile("//a/@href");
  ASSERT_TRUE(std::holds_alternative<Selector>(href));
  std::vector<xmlNode*> attributes = Select(doc, std::get<Selector>(href));
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(ElementText(attributes[1]), "../y.html?q=1");
}

// Positions count from 1, and an unfinished selector fails one past its end: "div >" has 5
// characters and reports 6. They count characters, not bytes, and trailing space is left out: the
// two Chinese characters, a space and `>` make 4, so the place is 5, where bytes would give 7.
TEST(SelectorTest, MalformedSelectorsAreRefusedWithTheirPlace) {
  const struct {
    std::string_view text;
    std::size_t position;
  } cases[] = {
      {"", 1},
      {"div >", 6},
      {"div,,p", 5},
      {"div[", 5},
      {"a[href", 7},
      {"a[href=]", 8},
      {"a[href='x]", 11},
      {"a[href!=x]", 7},
      {"p:nth-child(x)", 13},
      {"p:nth-child(2", 14},
      {"p:hover", 3},
      {"p::before", 3},
      {"#", 2},
      {"div.", 5},
      {"div %", 5},
      {"\xD6\xD0\xCE\xC4 > ", 5},
      {"//div[", 7},
      {"//div[@a=']", 10},
      {"(//p", 5},
      {"//p)", 4},
  };
  for (const auto& c : cases) {
    auto compiled = Selector::Compile(c.text);
    EXPECT_TRUE(std::holds_alternative<SelectorError>(compiled)) << c.text;
    // `EXPECT_TRUE` does not stop the test, and `std::get` would throw on a selector that
    // compiled, which would hide the remaining cases.
    if (!std::holds_alternative<SelectorError>(compiled)) continue;
    const SelectorError& error = std::get<SelectorError>(compiled);
    EXPECT_FALSE(error.reason.empty()) << c.text;
    // Exact positions are checked for CSS only. For XPath the place need only lie within the text
    // or one past its end, so the numbers in those rows are not compared. The empty selector takes
    // the exact branch, since its `substr` is empty as well.
    if (c.text.substr(0, 1) != "/" && c.text.substr(0, 1) != "(") {
      EXPECT_EQ(error.position, c.position) << c.text << ": " << error.reason;
    } else {
      EXPECT_LE(error.position, c.text.size() + 1) << c.text;
    }
  }
}

TEST(SelectorTest, SelectWithinTakesDescendantsOnly) {
  const Document doc = Document::FromText(kPage);
  auto main = std::get<Selector>(Selector::Compile("#main"));
  auto divs = std::get<Selector>(Selector::Compile("div, p:first-child"));
  // `at(0)` throws if `#main` matches nothing, so a broken page or selector fails here and not
  // through a bad pointer.
  xmlNode* scope = Select(doc, main).at(0);
  std::string ids;
  for (xmlNode* node : SelectWithin(scope, divs)) ids += ElementName(node) + " ";
  // `#main` is itself a `div` but is the scope, so it is left out. What remains is `p1`, the first
  // child, and the picture `div`, in document order although the selector names `div` first.
  EXPECT_EQ(ids, "p div ");
}

}  // namespace
}  // namespace ferrowick::html
