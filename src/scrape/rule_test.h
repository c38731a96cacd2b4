// The rule tester: one trial of the current rules without a scrape. It
// fetches the first list page (the address the scrape starts with), runs the
// link rule over it, fetches the first link kept and cuts its title and
// content with the markers and rewrites of the rules it is given, all through
// the scrape's own steps. It fills no table and writes no file; its log lines
// start with "测试：".
#pragma once

#include <stop_token>
#include <string_view>
#include <vector>

#include "scrape/rules.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::scrape {

// Log lines of the tester start with this.
inline constexpr std::string_view kTestPrefix = "测试：";
// The number of links and of content characters the report keeps.
inline constexpr int kTestLinksShown = 10;
inline constexpr std::size_t kTestContentCharacters = 2000;

// What one selector of the rules matched on its page.
struct SelectorTrial {
  text::Text caption;  // the rule's caption without its colon, "内容选择器"
  int count = 0;       // elements matched
  text::Text first;    // the first one's outer HTML, its first kTestFirstMatchCharacters
};
inline constexpr std::size_t kTestFirstMatchCharacters = 200;

struct RuleTestReport {
  text::Text list_address;     // the first list page
  int link_count = 0;          // links kept (on the site)
  std::vector<text::Text> links;  // the first kTestLinksShown of them
  text::Text article_address;  // the first link, when there is one
  text::Text title;
  text::Text content;          // its first kTestContentCharacters characters
  std::vector<SelectorTrial> selectors;  // each selector in use, in table order
  // The 内容替换 pairs of the rules, and how many of them changed the
  // article's title or content (the title and content above are replaced).
  int replacement_pairs = 0;
  int replacements_applied = 0;
  // With the title or the content taken by 自动: selectors that pick the same
  // heading and content element on this page (生成规则), empty when none does.
  text::Text proposed_title_selector;
  text::Text proposed_content_selector;
  // What went wrong, in plain words, in the order of the steps; empty when
  // every step worked. A list page or article that cannot be fetched, a rule
  // refused or matching nothing ends the trial; a missing marker does not,
  // so both marker pairs are checked and the page still cut.
  std::vector<text::Text> failures;
};

// Runs the trial with `rules` (rules.link_rule as the link rule); appends its
// "测试：" lines to the window's log. A stop request on `stop` ends a download
// in flight. Nothing else of the window changes.
RuleTestReport TestRule(ui::Window& window, const Rules& rules, std::stop_token stop = {});

}  // namespace ferrowick::scrape
