// The selectors proposed for an element: its #id when no other element has
// it, else the shortest class path that picks it out on the page.
#include "extract/selector_proposal.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

#include "extract/page_builder.h"
#include "html/document.h"

namespace ferrowick::extract {
namespace {

// The first element with attribute mark="1".
const xmlNode* Marked(const xmlNode* node) {
  // Walks in document order: the node itself, then everything inside it, then its next sibling.
  // Null, as for an element without children, skips the loop and gives null.
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    // xmlGetProp returns a copy that the caller must free, hence the flag taken before xmlFree.
    // Only the attribute's presence counts; its value is not compared.
    xmlChar* mark = xmlGetProp(node, BAD_CAST "mark");
    const bool marked = mark != nullptr;
    xmlFree(mark);
    if (marked) return node;
    if (const xmlNode* inside = Marked(node->children)) return inside;
  }
  return nullptr;
}

// Each page holds a rival for the marked element, so a selector that is too loose would match
// both.
TEST(SelectorProposal, TheIdElseTheShortestClassPath) {
  struct Case {
    const char* what;
    std::string page;
    std::string selector;
  };
  // In the fourth case both .wrap and .main would single out the box, and the nearer one is
  // expected. In the sixth, "1st" starts with a digit and "a:b" has a colon, neither of which can
  // stand unescaped in a class selector, so the bare tag under .main remains. In the last, both
  // branches look alike and the answer is an empty string.
  const std::vector<Case> cases = {
      {"an id of its own",
       "<div id=\"story\" class=\"a\" mark=\"1\">x</div><div class=\"a\">y</div>", "#story"},
      {"a class of its own",
       "<div class=\"body text\" mark=\"1\">x</div><div class=\"text\">y</div>", "div.body.text"},
      {"an id shared with another element is no id",
       "<p id=\"x\">1</p><div id=\"x\" class=\"c\" mark=\"1\">2</div>", "div.c"},
      {"a class the element shares, under a class of an element around it",
       "<div class=\"side\"><div class=\"box\">a</div></div>"
       "<div class=\"main\"><div class=\"wrap\"><div class=\"box\" mark=\"1\">b</div></div></div>",
       ".wrap div.box"},
      {"an id around it",
       "<div class=\"box\">a</div><section id=\"s1\"><div class=\"box\" "
       "mark=\"1\">b</div></section>",
       "#s1 div.box"},
      {"names a selector cannot take as they are are not used",
       "<div class=\"1st a:b\">a</div><div class=\"main\"><div class=\"1st a:b\" "
       "mark=\"1\">b</div></div>",
       ".main div"},
      {"nothing picks it out", "<div><p mark=\"1\">a</p></div><div><p>b</p></div>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The element found below points into this document's tree, so the document has to live until
    // the selector has been made.
    const html::Document page =
        html::Document::FromUtf8("<html><body>" + c.page + "</body></html>");
    const xmlNode* element = Marked(page.Root());
    // Stops the whole test, later cases included, if a page was written without a mark.
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(ProposeSelector(page.Doc(), element), c.selector);
  }
}

// Nothing is marked here: ProposeSelectors gets only the HTML and has to find heading and article
// itself. Both have a class of their own, so neither selector needs the #main around them.
TEST(SelectorProposal, ProposesTheHeadingAndTheArticleOfAPage) {
  const std::string page = testing::Page(
      "<div id=\"main\"><h1 class=\"headline\">Bridge plan</h1><div class=\"story-body\">" +
      testing::Paragraphs(testing::kEnglish, 4) + "</div></div>");
  const ProposedSelectors proposed = ProposeSelectors(page, "");
  EXPECT_EQ(proposed.title, "h1.headline");
  EXPECT_EQ(proposed.content, "div.story-body");
}

}  // namespace
}  // namespace ferrowick::extract
