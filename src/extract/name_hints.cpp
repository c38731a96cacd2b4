/*
 * Turns the class and id of an element into a score and a boilerplate flag. Each value is
 * lower-cased and checked against the word tables by Verdict, which gives -1, 0 or 1, and HintsOf
 * adds the two verdicts. NameWeight and NamedBoilerplate each run HintsOf anew, so a caller that
 * needs both does better to call it once.
 */
#include "extract/name_hints.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace ferrowick::extract {
namespace {

// Matched anywhere in the lower-cased name.
constexpr std::array<std::string_view, 12> kArticleParts = {"article", "content", "entry", "main",
                                                            "story",   "body",    "post",  "text",
                                                            "正文",    "内容",    "文章",  "blog"};
// Boilerplate whatever else the name says ("post-comments" is no article).
constexpr std::array<std::string_view, 20> kStrongParts = {
    "comment", "share",  "sharing",    "related",   "social",  "recommend", "outbrain",
    "taboola", "disqus", "newsletter", "subscribe", "sponsor", "advert",    "promo",
    "popup",   "推荐",   "相关",       "评论",      "广告",    "版权"};
// Boilerplate unless the name also holds an article word ("article-footer" is neither).
constexpr std::array<std::string_view, 22> kBoilerplateParts = {
    "footer", "sidebar",  "banner",  "breadcrumb", "masthead", "widget",    "signup",     "cookie",
    "hidden", "footnote", "toolbar", "pagination", "pager",    "copyright", "navigation", "navbar",
    "menu",   "topbar",   "header",  "feedback",   "login",    "导航"};
// Matched as a whole word of the name (split at anything but letters and digits).
constexpr std::array<std::string_view, 25> kBoilerplateWords = {
    "ad",    "ads",    "adv",     "nav",     "foot",      "tags",   "tag",      "meta",      "tool",
    "tools", "share",  "print",   "aside",   "comments",  "byline", "dateline", "timestamp", "date",
    "dates", "author", "authors", "publish", "published", "credit", "credits"};

// Works byte by byte. The cast to unsigned char matters because tolower is undefined for negative
// values, which the bytes of Chinese names would be where char is signed.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether a whole word of `name` (split at anything but letters and digits)
// is one of kBoilerplateWords.
bool HasBoilerplateWord(std::string_view name) {
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = start;
    while (end < name.size() && std::isalnum(static_cast<unsigned char>(name[end]))) ++end;
    const std::string_view word = name.substr(start, end - start);
    if (!word.empty() && std::find(kBoilerplateWords.begin(), kBoilerplateWords.end(), word) !=
                             kBoilerplateWords.end())
      return true;
    // Steps over the one separator that ended the word. Two separators in a row give an empty
    // word, which the test above passes over.
    start = end + 1;
  }
  return false;
}

bool HasAny(std::string_view name, auto& parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [&](std::string_view part) { return name.find(part) != name.npos; });
}

// +1 article, -1 boilerplate, 0 neither or both.
int Verdict(std::string_view value) {
  if (value.empty()) return 0;
  const std::string name = Lower(value);
  // Tested before the article words, so that a strong word settles the verdict alone:
  // "post-comments" gives -1 although it holds "post".
  if (HasAny(name, kStrongParts)) return -1;
  const bool good = HasAny(name, kArticleParts);
  const bool bad = HasAny(name, kBoilerplateParts) || HasBoilerplateWord(name);
  // A name with both kinds of word, or neither, gives 0. "post-date" holds "post" and the whole
  // word "date", so it is 0, while "page-date" holds the latter alone and is -1.
  return good == bad ? 0 : good ? 1 : -1;
}

}  // namespace

// The view points into the tree's own text, so it must not outlive the attribute or the document.
// Names are compared without case, and the first match decides: when it has no text the result is
// empty, the same as for an absent attribute.
std::string_view Attribute(const xmlNode* element, const char* name) {
  for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
    if (a->name == nullptr || xmlStrcasecmp(a->name, BAD_CAST name) != 0) continue;
    if (a->children != nullptr && a->children->type == XML_TEXT_NODE &&
        a->children->content != nullptr)
      return reinterpret_cast<const char*>(a->children->content);
    return {};
  }
  return {};
}

NameHints HintsOf(const xmlNode* element) {
  // The names are weighed together, so they can cancel out: class "sidebar" with id "content"
  // gives -1 + 1 = 0, hence weight 0 and no boilerplate flag. Two article names give 50.
  const int verdict = Verdict(Attribute(element, "class")) + Verdict(Attribute(element, "id"));
  return {25 * verdict, verdict < 0};
}

int NameWeight(const xmlNode* element) { return HintsOf(element).weight; }

bool NamedBoilerplate(const xmlNode* element) { return HintsOf(element).boilerplate; }

}  // namespace ferrowick::extract
