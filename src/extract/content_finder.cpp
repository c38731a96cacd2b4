#include "extract/content_finder.h"

#include <algorithm>
#include <string_view>

#include "extract/name_hints.h"
#include "extract/tags.h"

namespace ferrowick::extract {
namespace {

constexpr int kParagraphWeight = 25;  // own text lighter than this is no paragraph

int TagBase(std::string_view tag) {
  if (tag == "div" || tag == "article" || tag == "section" || tag == "main") return 5;
  if (tag == "pre" || tag == "td" || tag == "blockquote") return 3;
  if (tag == "address" || tag == "ol" || tag == "ul" || tag == "dl" || tag == "dd" || tag == "dt" ||
      tag == "li" || tag == "form")
    return -3;
  if (IsHeadingTag(tag) || tag == "th") return -5;
  return 0;
}

void AddScore(PageStats& stats, int index, double score) {
  NodeInfo& n = stats.nodes[index];
  const std::string_view tag = TagOf(n.node);
  if (tag == "html" || IsInlineTag(tag)) return;
  if (!n.candidate) {
    n.candidate = true;
    n.score = TagBase(tag) + n.weight;
  }
  n.score += score;
}

double Final(const NodeInfo& n) { return n.score * (1.0 - n.LinkDensity()); }

void ScoreParagraphs(PageStats& stats) {
  for (int i = 0; i < static_cast<int>(stats.nodes.size()); ++i) {
    const NodeInfo& n = stats.nodes[i];
    const std::string_view tag = TagOf(n.node);
    if (IsInlineTag(tag) || n.own.Weight() < kParagraphWeight) continue;
    // Comments, related stories and the like hold prose too, beside the article.
    if (n.aside) continue;
    const double link_share = n.own.chars > 0 ? double(n.own_link) / n.own.chars : 0.0;
    if (link_share > 0.5) continue;
    const double score =
        (1.0 + n.own.punct + std::min(n.own.Weight() / 100.0, 3.0)) * (1.0 - link_share);
    // A block holding its text directly (a cell, a division with line
    // breaks) is a candidate itself; a paragraph element hands its score on.
    int at = IsParagraphTag(tag) ? n.parent : i;
    for (int level = 0; at >= 0 && level < 5; ++level, at = stats.nodes[at].parent) {
      const double share = level == 0 ? 1.0 : level == 1 ? 0.5 : 1.0 / (3.0 * level);
      AddScore(stats, at, score * share);
    }
  }
}

int Best(const PageStats& stats) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(stats.nodes.size()); ++i) {
    const NodeInfo& n = stats.nodes[i];
    if (n.candidate && (best < 0 || Final(n) > Final(stats.nodes[best]))) best = i;
  }
  return best;
}

// Several candidates nearly as good as the top inside one ancestor: the
// article is split into parts, and that ancestor holds them all.
int SharedAncestor(const PageStats& stats, int top) {
  const double top_score = Final(stats.nodes[top]);
  std::vector<int> close;
  for (int i = 0; i < static_cast<int>(stats.nodes.size()); ++i) {
    const NodeInfo& n = stats.nodes[i];
    if (i != top && n.candidate && Final(n) >= 0.75 * top_score && !stats.Inside(i, top) &&
        !stats.Inside(top, i))
      close.push_back(i);
  }
  if (close.size() < 3) return top;
  for (int at = stats.nodes[top].parent; at >= 0; at = stats.nodes[at].parent) {
    if (TagOf(stats.nodes[at].node) == "body" || TagOf(stats.nodes[at].node) == "html") break;
    const auto inside =
        std::count_if(close.begin(), close.end(), [&](int i) { return stats.Inside(i, at); });
    if (inside >= 3) return at;
  }
  return top;
}

// A parent that scores above the top gathers more of the article than it.
int ClimbParents(const PageStats& stats, int top) {
  double last = Final(stats.nodes[top]);
  const double floor = last / 3.0;
  for (int at = stats.nodes[top].parent; at >= 0; at = stats.nodes[at].parent) {
    const NodeInfo& p = stats.nodes[at];
    if (TagOf(p.node) == "body" || TagOf(p.node) == "html") break;
    if (!p.candidate) continue;
    const double score = Final(p);
    if (score < floor) break;
    if (score > last) return at;
    last = score;
  }
  return top;
}

// The only element child of its parent stands for the parent.
int OnlyChildUp(const PageStats& stats, int top) {
  for (;;) {
    const int parent = stats.nodes[top].parent;
    if (parent < 0) return top;
    const std::string_view tag = TagOf(stats.nodes[parent].node);
    if (tag == "body" || tag == "html") return top;
    int children = 0;
    for (int i = parent + 1; i < stats.nodes[parent].end; i = stats.nodes[i].end) ++children;
    if (children != 1 || stats.nodes[parent].all.chars != stats.nodes[top].all.chars) return top;
    top = parent;
  }
}

bool ContinuesArticle(const PageStats& stats, int sibling, int top, double threshold) {
  const NodeInfo& s = stats.nodes[sibling];
  const NodeInfo& t = stats.nodes[top];
  double bonus = 0;
  const std::string_view klass = Attribute(t.node, "class");
  if (!klass.empty() && Attribute(s.node, "class") == klass) bonus = Final(t) * 0.2;
  if (s.candidate && Final(s) + bonus >= threshold) return true;
  const std::string_view tag = TagOf(s.node);
  const bool prose = tag == "p" || tag == "pre" || tag == "blockquote" ||
                     (s.own.chars == s.all.chars && !IsInlineTag(tag));
  if (!prose || s.all.chars == 0) return false;
  const double density = s.LinkDensity();
  const int weight = s.all.Weight();
  if (weight > 80) return density < 0.25;
  return density == 0 && s.all.stops > 0;
}

}  // namespace

ContentChoice FindContent(PageStats& stats) {
  ContentChoice choice;
  if (stats.nodes.empty()) return choice;
  ScoreParagraphs(stats);
  int top = Best(stats);
  if (top < 0) {
    for (int i = 0; i < static_cast<int>(stats.nodes.size()); ++i)
      if (TagOf(stats.nodes[i].node) == "body") top = i;
    if (top < 0) top = 0;
    choice.top = top;
    choice.parts = {top};
    return choice;
  }
  top = SharedAncestor(stats, top);
  top = ClimbParents(stats, top);
  top = OnlyChildUp(stats, top);
  choice.top = top;
  const int parent = stats.nodes[top].parent;
  if (parent < 0) {
    choice.parts = {top};
    return choice;
  }
  const double threshold = std::max(10.0, Final(stats.nodes[top]) * 0.2);
  for (int i = parent + 1; i < stats.nodes[parent].end; i = stats.nodes[i].end)
    if (i == top || ContinuesArticle(stats, i, top, threshold)) choice.parts.push_back(i);
  return choice;
}

}  // namespace ferrowick::extract
