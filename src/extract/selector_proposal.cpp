/*
 * Builds a CSS selector for an element and tests each attempt against the measured page.
 * ProposeSelector tries the element's id, then its tag and classes, then puts steps for the
 * ancestors in front until Unique holds, and at last drops the steps it can do without. Selected
 * plays the part of the selector engine on PageStats records, so Step::Matches and Step::Text must
 * keep the same meaning.
 */
#include "extract/selector_proposal.h"

#include <libxml/tree.h>

#include <cctype>
#include <vector>

#include "extract/article_extractor.h"
#include "extract/name_hints.h"
#include "extract/page_stats.h"
#include "extract/tags.h"
#include "html/document.h"

namespace ferrowick::extract {
namespace {

// Refuses names that would need escaping in a selector. A lone "-" and a "-" followed by a digit
// are refused too, since CSS does not read them as identifiers.
bool UsableName(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  if (name[0] == '-' && (name.size() < 2 || std::isdigit(static_cast<unsigned char>(name[1]))))
    return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

std::vector<std::string> Classes(const xmlNode* element) {
  std::vector<std::string> out;
  const std::string_view value = Attribute(element, "class");
  std::size_t start = 0;
  while (start < value.size()) {
    std::size_t end = value.find_first_of(" \t\r\n\f", start);
    if (end == value.npos) end = value.size();
    const std::string_view name = value.substr(start, end - start);
    // Runs of white space give empty names here, which UsableName refuses.
    if (UsableName(name)) out.emplace_back(name);
    start = end + 1;
  }
  return out;
}

// One step of a path: a tag (empty: any) with classes, or an id.
struct Step {
  std::string tag;
  std::vector<std::string> classes;
  std::string id;

  bool Matches(const xmlNode* element) const {
    // An id decides alone, just as Text then writes nothing but the id. The two must agree, or the
    // path tested would differ from the selector returned.
    if (!id.empty()) return Attribute(element, "id") == id;
    if (!tag.empty() && TagOf(element) != tag) return false;
    const std::vector<std::string> have = Classes(element);
    for (const std::string& c : classes) {
      bool found = false;
      for (const std::string& h : have) found = found || h == c;
      if (!found) return false;
    }
    return true;
  }
  std::string Text() const {
    if (!id.empty()) return "#" + id;
    std::string out = tag;
    for (const std::string& c : classes) out += "." + c;
    return out;
  }
};

// The elements `path` (descendant steps, the last the element itself) selects.
std::vector<int> Selected(const PageStats& stats, const std::vector<Step>& path) {
  // `path` must not be empty, since its last step is read for each element. With a single step the
  // count below starts at -1, so no ancestor is needed.
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(stats.nodes.size()); ++i) {
    if (!path.back().Matches(stats.nodes[i].node)) continue;
    // Descendant steps only: matching each step at the nearest ancestor that
    // takes it finds a match whenever there is one.
    int step = static_cast<int>(path.size()) - 2;
    // Each ancestor can satisfy one step at most. For the path ".a .b p" and a p inside .b inside
    // a plain div inside .a, `step` goes from 1 to 0 at .b, stays at the div and reaches -1 at .a,
    // so the p is selected.
    for (int at = stats.nodes[i].parent; at >= 0 && step >= 0; at = stats.nodes[at].parent)
      if (path[step].Matches(stats.nodes[at].node)) --step;
    if (step < 0) out.push_back(i);
  }
  return out;
}

std::string Join(const std::vector<Step>& path) {
  std::string out;
  for (const Step& step : path) out += (out.empty() ? "" : " ") + step.Text();
  return out;
}

bool Unique(const PageStats& stats, const std::vector<Step>& path, int index) {
  const std::vector<int> selected = Selected(stats, path);
  return selected.size() == 1 && selected.front() == index;
}

}  // namespace

std::string ProposeSelector(_xmlDoc* doc, const _xmlNode* element) {
  if (doc == nullptr || element == nullptr) return {};
  PageStats stats(xmlDocGetRootElement(doc));
  const int index = stats.IndexOf(element);
  // The element is not in the measured tree, or it was left out as unread or hidden.
  if (index < 0) return {};
  const std::string_view id = Attribute(element, "id");
  if (UsableName(id)) {
    const std::vector<Step> by_id = {{.id = std::string(id)}};
    if (Unique(stats, by_id, index)) return Join(by_id);
  }
  std::vector<Step> path = {{.tag = std::string(TagOf(element)), .classes = Classes(element)}};
  if (Unique(stats, path, index)) return Join(path);
  for (int at = stats.nodes[index].parent; at >= 0; at = stats.nodes[at].parent) {
    const xmlNode* around = stats.nodes[at].node;
    const std::string_view around_id = Attribute(around, "id");
    Step step;
    if (UsableName(around_id)) {
      step.id = std::string(around_id);
    } else {
      step.classes = Classes(around);
      // A step with neither id nor classes would match any element and narrow nothing, so such an
      // ancestor is passed over.
      if (step.classes.empty()) continue;
    }
    path.insert(path.begin(), std::move(step));
    // The step stays in the path even when it is not enough, and the next named ancestor is put in
    // front of it.
    if (!Unique(stats, path, index)) continue;
    // Shorter: steps between the first and the element that are not needed.
    for (std::size_t k = 1; k + 1 < path.size();) {
      // The first step is never tried for removal, because the path was not unique before it was
      // added; the last one is the element itself.
      std::vector<Step> shorter = path;
      shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(k));
      if (Unique(stats, shorter, index)) {
        path = std::move(shorter);
      } else {
        // Moves on only when the step is needed. After a removal the next step has slid into
        // position k and must be tried there.
        ++k;
      }
    }
    return Join(path);
  }
  return {};
}

ProposedSelectors ProposeSelectors(std::string_view utf8_page, std::string_view address) {
  const html::Document page = html::Document::FromUtf8(utf8_page);
  // ProposeSelector finds an element by the marks on the tree it measures, so it is given the same
  // document that the article was extracted from.
  const ExtractedArticle article = ExtractArticle(page.Doc(), address);
  ProposedSelectors proposed;
  if (article.title_element != nullptr)
    proposed.title = ProposeSelector(page.Doc(), article.title_element);
  if (article.content_element != nullptr)
    proposed.content = ProposeSelector(page.Doc(), article.content_element);
  return proposed;
}

}  // namespace ferrowick::extract
