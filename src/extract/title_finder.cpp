/*
 * Chooses an article's title and, apart from that, the h1 that stands for it. FindTitle first
 * picks the heading from the measured elements, then takes the text from og:title, that heading or
 * the <title>, in this order. The <title> is searched for in the tree itself, because PageStats
 * leaves that element out.
 */
#include "extract/title_finder.h"

#include <array>

#include "extract/content_writer.h"
#include "extract/name_hints.h"
#include "extract/tags.h"
#include "extract/text_measure.h"

namespace ferrowick::extract {
namespace {

// Searches `node`, its later siblings and what is inside them, in document order.
const xmlNode* FindFirst(const xmlNode* node, std::string_view name) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (TagOf(node) == name) return node;
    if (const xmlNode* found = FindFirst(node->children, name)) return found;
  }
  return nullptr;
}

std::string MetaTitle(const xmlNode* node) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (TagOf(node) == "meta") {
      // A property that is not empty wins over the name, so a tag with another property is not
      // matched by its name.
      const std::string_view key = !Attribute(node, "property").empty()
                                       ? Attribute(node, "property")
                                       : Attribute(node, "name");
      if (key == "og:title") {
        const std::string_view content = Attribute(node, "content");
        std::string text;
        bool space = false;
        for (char c : content) {
          if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            // The space is only noted here and written before the next visible character. Leading
            // space is thus dropped and trailing space never written: "  Rain \n in " gives "Rain
            // in".
            space = !text.empty();
            continue;
          }
          if (space) text += ' ';
          space = false;
          text += c;
        }
        // An og:title that is blank does not end the search; a later one may still have text.
        if (!text.empty()) return text;
      }
    }
    if (std::string found = MetaTitle(node->children); !found.empty()) return found;
  }
  return {};
}

}  // namespace

std::string CutSiteName(std::string_view title) {
  static constexpr std::array<std::string_view, 6> kSeparators = {
      " - ", "_", "|", "\xE2\x80\x94", " \xE2\x80\x93 ", "\xEF\xBD\x9C"};  // —, –, ｜
  std::string best;
  // Starts below zero so that the first piece is taken even when its weight is 0.
  int best_weight = -1;
  std::size_t start = 0;
  while (start <= title.size()) {
    std::size_t cut = title.npos;
    std::size_t length = 0;
    for (std::string_view s : kSeparators) {
      const std::size_t at = title.find(s, start);
      // Finds the earliest separator after `start`. A separator that is absent gives npos, which
      // is never less than `cut`.
      if (at < cut) {
        cut = at;
        length = s.size();
      }
    }
    std::string_view piece = title.substr(start, cut == title.npos ? title.npos : cut - start);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    const int weight = Measure(piece).Weight();
    // Strictly greater, so the first of equals stays. 今日要闻, 新闻中心 and 新浪网 weigh 8, 8 and 6, since
    // an ideograph counts twice, and the first is kept.
    if (weight > best_weight) {
      best_weight = weight;
      best = std::string(piece);
    }
    if (cut == title.npos) break;
    start = cut + length;
  }
  return best;
}

std::string FindTitle(xmlDoc* doc, const PageStats& stats, int content, const xmlNode** heading) {
  if (heading != nullptr) *heading = nullptr;
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (root == nullptr) return {};
  int inside = -1, before = -1, after = -1;
  for (int i = 0; i < static_cast<int>(stats.nodes.size()); ++i) {
    // An h1 with fewer than two visible characters, such as one that holds just a logo image,
    // cannot be the heading.
    if (TagOf(stats.nodes[i].node) != "h1" || stats.nodes[i].all.chars < 2) continue;
    if (content >= 0 && stats.Inside(i, content)) {
      if (inside < 0) inside = i;
    } else if (content < 0 || i < content) {
      // Overwritten each time, so it ends as the last h1 before the content, while the other two
      // keep their first. A negative `content` sends each h1 here, and the page's last one is
      // used.
      before = i;
    } else if (after < 0) {
      after = i;
    }
  }
  int nearest = -1;
  // Runs from the least wanted to the most wanted, and a later hit replaces an earlier one, so an
  // h1 inside the content wins.
  for (int pick : {after, before, inside})
    if (pick >= 0) nearest = pick;
  // Set before the og:title return below, so that the caller gets the heading whichever source
  // gives the text.
  if (heading != nullptr && nearest >= 0) *heading = stats.nodes[nearest].node;
  if (std::string og = MetaTitle(root); !og.empty()) return og;
  if (nearest >= 0) return VisibleText(stats.nodes[nearest].node);
  if (const xmlNode* title = FindFirst(root, "title")) return CutSiteName(VisibleText(title));
  return {};
}

}  // namespace ferrowick::extract
