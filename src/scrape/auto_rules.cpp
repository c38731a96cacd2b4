/*
 * Reads from the rules which parts are found automatically and takes those through the extractors,
 * converting to UTF-8 on the way in and back on the way out. The marker cut still runs for every
 * article, and extracted parts then overwrite its results. No state is kept between calls.
 */
#include "scrape/auto_rules.h"

#include <set>
#include <string>
#include <utility>

#include "extract/article_extractor.h"
#include "extract/article_links.h"
#include "scrape/replacements.h"
#include "scrape/rule_table.h"
#include "text/codecs.h"

namespace ferrowick::scrape {
namespace {

bool IsAuto(const text::Text& choice) { return choice == text::Utf8ToText(kAutoChoice); }

}  // namespace

bool TitleByAuto(const Rules& rules) { return IsAuto(rules.title_by); }
bool ContentByAuto(const Rules& rules) { return IsAuto(rules.content_by); }
bool LinksByAuto(const Rules& rules) {
  // A selector of only blanks counts as none, but a link rule of one space still counts as a rule.
  const bool no_selector = rules.link_selector.find_first_not_of(" \t\r\n") == text::Text::npos;
  return IsAuto(rules.link_method) ||
         (rules.link_rule.empty() && no_selector && ContentByAuto(rules));
}

std::vector<LinkMatch> AutoLinks(const std::vector<ListPage>& pages) {
  std::vector<LinkMatch> links;
  std::set<std::string> seen;
  for (const ListPage& page : pages) {
    for (std::string& link :
         extract::FindArticleLinks(text::TextToUtf8(page.body), text::TextToUtf8(page.address))) {
      // Pages giving a, b and then b, c yield a, b, c.
      if (seen.insert(link).second) links.push_back({text::Utf8ToText(link), false});
    }
  }
  return links;
}

Article TakeArticle(const Rules& rules, text::Text&& page, std::string_view url,
                    MarkerFinds* finds) {
  const bool title = TitleByAuto(rules);
  const bool content = ContentByAuto(rules);
  if (!title && !content) return CutArticle(rules, std::move(page), url, finds);
  // Must come before CutArticle, which empties the page.
  extract::ExtractedArticle found =
      extract::ExtractArticle(text::TextToUtf8(page), text::TextToUtf8(url));
  Article article = CutArticle(rules, std::move(page), url, finds);
  // CutArticle looked for this part's markers too, so its answer is overridden.
  if (finds != nullptr && title) finds->title = text::MarkersFound::kBoth;
  if (finds != nullptr && content) finds->content = text::MarkersFound::kBoth;
  if (title) article.title = text::Utf8ToText(found.title);
  if (content) article.content = text::Utf8ToText(found.content);
  // The 内容替换 pairs apply to what 自动 took as they do after a cut.
  if (!rules.replacements.empty()) {
    const std::vector<Replacement> pairs = ParseReplacements(rules.replacements);
    // CutArticle already applied the pairs to marker-cut parts; a second pass with a → aa would
    // give aaaa.
    if (title) article.title = ApplyReplacements(article.title, pairs);
    if (content) article.content = ApplyReplacements(article.content, pairs);
  }
  return article;
}

}  // namespace ferrowick::scrape
