#include "extract/article_links.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "extract/address.h"
#include "extract/content_writer.h"
#include "extract/name_hints.h"
#include "extract/page_stats.h"
#include "extract/tags.h"
#include "extract/text_measure.h"
#include "html/document.h"

namespace ferrowick::extract {
namespace {

constexpr int kTitleWeight = 10;  // an anchor text lighter than this is no title

// The address with its fragment cut, each run of digits one '0', the query's
// values dropped: "http://h/news/2024/a-17.html?id=3#c" -> "http://h/news/0/a-0.html?id=".
std::string AddressShape(std::string_view address) {
  address = address.substr(0, address.find('#'));
  std::string shape;
  bool in_value = false;
  bool digits = false;
  const std::size_t query = address.find('?');
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    if (query != address.npos && i > query) {
      if (c == '=') {
        in_value = true;
        shape += c;
        continue;
      }
      if (c == '&') in_value = false;
      if (in_value) continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!digits) shape += '0';
      digits = true;
      continue;
    }
    digits = false;
    shape += c;
  }
  return shape;
}

// A class as a group key: digits generalised, and the words that mark one
// item among its like ("odd", "first", "active", …) left out.
std::string ClassShape(std::string_view klass) {
  static const std::set<std::string, std::less<>> kItemMarks = {
      "odd", "even", "first", "last", "active", "current", "on", "hot", "new", "top", "selected"};
  std::string out;
  std::size_t start = 0;
  while (start < klass.size()) {
    std::size_t end = klass.find(' ', start);
    if (end == klass.npos) end = klass.size();
    std::string word;
    for (char c : klass.substr(start, end - start)) {
      if (std::isdigit(static_cast<unsigned char>(c))) {
        if (word.empty() || word.back() != '0') word += '0';
      } else {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
    }
    if (!word.empty() && !kItemMarks.contains(word)) out += "." + word;
    start = end + 1;
  }
  return out;
}

// The tags and classes from the body to `element`: "/div.main/ul.list/li/a".
std::string DocumentPath(const PageStats& stats, int index) {
  std::vector<std::string> steps;
  for (int at = index; at >= 0; at = stats.nodes[at].parent) {
    // From the body down: list pages joined one after the other nest as
    // <html><body>…</body><html>… in the parser's tree.
    if (TagOf(stats.nodes[at].node) == "body" || TagOf(stats.nodes[at].node) == "html") break;
    std::string step(TagOf(stats.nodes[at].node));
    step += ClassShape(Attribute(stats.nodes[at].node, "class"));
    steps.push_back(std::move(step));
  }
  std::string path;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += "/" + *it;
  return path;
}

bool InBoilerplate(const PageStats& stats, int index) {
  for (int at = index; at >= 0; at = stats.nodes[at].parent) {
    const std::string_view tag = TagOf(stats.nodes[at].node);
    if (tag == "nav" || tag == "footer" || tag == "header" || tag == "aside") return true;
  }
  return stats.nodes[index].aside;
}

struct Group {
  std::vector<int> anchors;              // in page order
  std::map<std::string, double> scores;  // each address's best anchor
  double score = 0;
};

}  // namespace

std::vector<std::string> FindArticleLinks(_xmlDoc* doc, std::string_view address) {
  if (doc == nullptr) return {};
  PageStats stats(xmlDocGetRootElement(doc));
  const std::string base = BaseAddress(doc, address);
  const std::string host = HostOf(address);
  std::map<std::string, Group> groups;
  std::vector<std::string> resolved(stats.nodes.size());
  for (int i = 0; i < static_cast<int>(stats.nodes.size()); ++i) {
    const xmlNode* node = stats.nodes[i].node;
    if (TagOf(node) != "a") continue;
    const std::string_view href = Attribute(node, "href");
    if (href.empty() || href.starts_with("#") || href.starts_with("javascript:")) continue;
    std::string link = ResolveAddress(href, base);
    link = link.substr(0, link.find('#'));
    if (!(link.starts_with("http://") || link.starts_with("https://"))) continue;
    if (HostOf(link) != host) continue;
    if (link == std::string(address)) continue;
    Group& group = groups[DocumentPath(stats, i) + " " + AddressShape(link)];
    const int weight = Measure(VisibleText(node)).Weight();
    // A title-like text counts by its weight, up to a long title's; a short
    // label ("1", "下一页", "More") or a picture counts as nothing. An
    // address counts once, by its best anchor (a thumbnail and its title).
    double score = weight >= kTitleWeight ? std::min(weight, 80) / 10.0 + 1.0 : 0.0;
    if (InBoilerplate(stats, i)) score *= 0.2;
    double& best = group.scores[link];
    best = std::max(best, score);
    group.anchors.push_back(i);
    resolved[i] = std::move(link);
  }
  const Group* best = nullptr;
  for (auto& [key, group] : groups) {
    for (const auto& [link, score] : group.scores) group.score += score;
    if (group.score > 0 && (best == nullptr || group.score > best->score)) best = &group;
  }
  std::vector<std::string> links;
  if (best == nullptr) return links;
  std::set<std::string> seen;
  for (int i : best->anchors)
    if (seen.insert(resolved[i]).second) links.push_back(resolved[i]);
  return links;
}

std::vector<std::string> FindArticleLinks(std::string_view utf8_page, std::string_view address) {
  const html::Document page = html::Document::FromUtf8(utf8_page);
  return FindArticleLinks(page.Doc(), address);
}

}  // namespace ferrowick::extract
