#include "scrape/auto_rules.h"

#include <string>
#include <utility>

#include "extract/article_extractor.h"
#include "extract/article_links.h"
#include "scrape/rule_table.h"
#include "text/codecs.h"

namespace ferrowick::scrape {
namespace {

bool IsAuto(const text::Text& choice) { return choice == text::Utf8ToText(kAutoChoice); }

}  // namespace

bool TitleByAuto(const Rules& rules) { return IsAuto(rules.title_method); }
bool ContentByAuto(const Rules& rules) { return IsAuto(rules.content_method); }
bool LinksByAuto(const Rules& rules) {
  return IsAuto(rules.link_method) || (rules.link_rule.empty() && ContentByAuto(rules));
}

std::optional<std::vector<LinkMatch>> FindLinks(const Rules& rules, const text::Text& pages) {
  if (!LinksByAuto(rules)) return MatchLinks(rules, pages);
  std::vector<LinkMatch> links;
  for (const std::string& link :
       extract::FindArticleLinks(text::TextToUtf8(pages), text::TextToUtf8(rules.target))) {
    links.push_back({text::Utf8ToText(link), false});
  }
  return links;
}

Article TakeArticle(const Rules& rules, text::Text&& page, std::string_view url) {
  const bool title = TitleByAuto(rules);
  const bool content = ContentByAuto(rules);
  if (!title && !content) return CutArticle(rules, std::move(page));
  extract::ExtractedArticle found =
      extract::ExtractArticle(text::TextToUtf8(page), text::TextToUtf8(url));
  Article article = CutArticle(rules, std::move(page));
  if (title) article.title = text::Utf8ToText(found.title);
  if (content) article.content = text::Utf8ToText(found.content);
  return article;
}

}  // namespace ferrowick::scrape
