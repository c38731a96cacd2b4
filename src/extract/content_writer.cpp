#include "extract/content_writer.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "extract/address.h"
#include "extract/name_hints.h"
#include "extract/tags.h"

namespace ferrowick::extract {
namespace {

constexpr std::array<std::string_view, 39> kKept = {
    "p",  "br",         "h1",     "h2",         "h3",    "h4",    "h5",     "h6",    "ul",  "ol",
    "li", "blockquote", "pre",    "code",       "table", "thead", "tbody",  "tfoot", "tr",  "td",
    "th", "caption",    "figure", "figcaption", "img",   "em",    "strong", "b",     "i",   "u",
    "a",  "dl",         "dt",     "dd",         "sub",   "sup",   "hr",     "q",     "cite"};
// Blocks dropped outright inside an article.
constexpr std::array<std::string_view, 5> kDropped = {"nav", "aside", "footer", "form", "menu"};
// Blocks judged by their text and links.
constexpr std::array<std::string_view, 9> kJudged = {"div", "section", "table",  "ul",     "ol",
                                                     "dl",  "header",  "center", "article"};
// Attributes that name an image's real source on pages that load it late.
constexpr std::array<const char*, 8> kLazySources = {
    "data-src",          "data-original", "data-lazy-src", "data-actualsrc",
    "data-original-src", "data-url",      "data-echo",     "data-lazyload"};

template <std::size_t N>
bool In(const std::array<std::string_view, N>& names, std::string_view tag) {
  return std::find(names.begin(), names.end(), tag) != names.end();
}

bool NamedCaption(const xmlNode* element) {
  for (const char* attribute : {"class", "id"}) {
    std::string name(Attribute(element, attribute));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.find("caption") != name.npos || name.find("credit") != name.npos) return true;
  }
  return false;
}

bool IsSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void AppendEscaped(std::string& out, std::string_view s, bool attribute) {
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default:
        out += c;
    }
  }
}

std::string Collapse(std::string_view s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (IsSpaceByte(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

void CollectText(const xmlNode* node, std::string& out) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_TEXT_NODE && node->content != nullptr) {
      out += reinterpret_cast<const char*>(node->content);
    } else if (node->type == XML_ELEMENT_NODE) {
      const std::string_view tag = TagOf(node);
      if (IsUnreadTag(tag) || IsHidden(node)) continue;
      if (!IsInlineTag(tag)) out += ' ';
      CollectText(node->children, out);
      if (!IsInlineTag(tag)) out += ' ';
    }
  }
}

// The plain text beside the HTML: white space as a browser shows it, one
// blank line between blocks.
class PlainText {
 public:
  void Add(std::string_view s, bool pre) {
    for (char c : s) {
      if (!pre && IsSpaceByte(c)) {
        pending_space_ = true;
        continue;
      }
      if (c == '\n') {
        Break();
        continue;
      }
      Flush();
      out_ += c;
    }
  }
  void Break() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    pending_space_ = false;
  }
  void Block() {
    if (out_.empty()) return;
    Break();
    if (out_.size() < 2 || out_[out_.size() - 2] != '\n') out_ += '\n';
  }
  std::string Take() {
    while (!out_.empty() && out_.back() == '\n') out_.pop_back();
    return std::move(out_);
  }

 private:
  void Flush() {
    if (pending_space_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
    pending_space_ = false;
  }
  std::string out_;
  bool pending_space_ = false;
};

class Writer {
 public:
  Writer(const PageStats& stats, std::string_view base, std::string_view title)
      : stats_(stats), base_(base), title_(Collapse(title)) {}

  void Part(int index, int total) {
    total_ = total;
    Element(stats_.nodes[index].node, true);
  }
  WrittenContent Take() { return {std::move(html_), text_.Take()}; }

 private:
  bool Drops(const xmlNode* element, int index) const {
    const NodeInfo& n = stats_.nodes[index];
    const std::string_view tag = TagOf(element);
    if (In(kDropped, tag)) return true;
    // A figure keeps its caption; a caption or photo credit outside one belongs
    // to a gallery or a slide show beside the text ("1 of 4", "Close").
    if (!in_figure_ && tag != "figcaption" && NamedCaption(element)) return true;
    // A name of boilerplate: unless it holds most of the article, it is beside it.
    if (n.named_boilerplate && n.all.chars * 2 < total_) return true;
    if (IsHeadingTag(tag)) {
      if (n.weight < 0 || n.LinkDensity() > 0.33) return true;
      if (!title_.empty() && !title_dropped_ && Collapse(VisibleText(element)) == title_)
        return true;
      return false;
    }
    // A line that is mostly a link ("SEE MORE: …") points away from the article.
    if ((tag == "p" || tag == "li" || tag == "dd") && n.LinkDensity() > 0.5) return true;
    if (!In(kJudged, tag)) return false;
    if (n.all.chars == 0) return n.images == 0;
    if (n.all.punct >= 10) return false;
    const double density = n.LinkDensity();
    if (n.items > n.paragraphs && tag != "ul" && tag != "ol" && density > 0.3) return true;
    if (n.controls > 0 && n.controls * 3 > n.paragraphs && n.all.Weight() < 200) return true;
    if (n.weight < 25 && density > 0.2 && n.all.stops < 2) return true;
    if (density > 0.5) return true;
    if (n.embeds > 0 && n.all.Weight() < 75) return true;
    return false;
  }

  void Children(const xmlNode* element, bool pre) {
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
      if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
        if (child->content == nullptr) continue;
        const std::string_view s = reinterpret_cast<const char*>(child->content);
        AppendEscaped(html_, s, false);
        text_.Add(s, pre);
      } else if (child->type == XML_ELEMENT_NODE) {
        Element(child, false);
      }
    }
  }

  void Image(const xmlNode* element) {
    std::string_view source = Attribute(element, "src");
    for (const char* lazy : kLazySources) {
      const std::string_view value = Attribute(element, lazy);
      if (!value.empty()) {
        source = value;
        break;
      }
    }
    if (source.empty() || source.starts_with("data:")) return;
    html_ += "<img src=\"";
    AppendEscaped(html_, ResolveAddress(source, base_), true);
    html_ += '"';
    const std::string_view alt = Attribute(element, "alt");
    if (!alt.empty()) {
      html_ += " alt=\"";
      AppendEscaped(html_, alt, true);
      html_ += '"';
    }
    html_ += '>';
  }

  void Element(const xmlNode* element, bool part) {
    const int index = stats_.IndexOf(element);
    if (index < 0) return;
    const std::string_view tag = TagOf(element);
    if (!part && Drops(element, index)) {
      if (IsHeadingTag(tag) && !title_.empty() && Collapse(VisibleText(element)) == title_)
        title_dropped_ = true;
      return;
    }
    if (tag == "img") return Image(element);
    if (tag == "br") {
      html_ += "<br>";
      text_.Break();
      return;
    }
    const bool pre = tag == "pre" || in_pre_;
    const bool block = !IsInlineTag(tag);
    std::string name;
    std::string attributes;
    if (In(kKept, tag)) {
      name = tag;
    } else if (block) {
      name = "div";
    }
    if (tag == "a") {
      const std::string_view href = Attribute(element, "href");
      if (href.empty() || href.starts_with("javascript:")) {
        name.clear();
      } else {
        attributes = " href=\"";
        AppendEscaped(attributes, ResolveAddress(href, base_), true);
        attributes += '"';
      }
    }
    if (tag == "td" || tag == "th") {
      for (const char* span : {"colspan", "rowspan"}) {
        const std::string_view value = Attribute(element, span);
        if (!value.empty()) {
          attributes += std::string(" ") + span + "=\"";
          AppendEscaped(attributes, value, true);
          attributes += '"';
        }
      }
    }
    if (tag == "hr") {
      html_ += "<hr>";
      text_.Block();
      return;
    }
    if (block) text_.Block();
    if (!name.empty()) html_ += "<" + name + attributes + ">";
    const bool was_pre = in_pre_;
    const bool was_figure = in_figure_;
    in_pre_ = pre;
    in_figure_ = in_figure_ || tag == "figure";
    Children(element, pre);
    in_pre_ = was_pre;
    in_figure_ = was_figure;
    if (!name.empty()) html_ += "</" + name + ">";
    if (block) text_.Block();
  }

  const PageStats& stats_;
  std::string_view base_;
  std::string title_;
  bool title_dropped_ = false;
  bool in_pre_ = false;
  bool in_figure_ = false;
  int total_ = 0;
  std::string html_;
  PlainText text_;
};

}  // namespace

std::string VisibleText(const xmlNode* element) {
  std::string out;
  CollectText(element->children, out);
  return Collapse(out);
}

WrittenContent WriteContent(const PageStats& stats, const std::vector<int>& parts,
                            std::string_view base, std::string_view title) {
  Writer writer(stats, base, title);
  int total = 0;
  for (int part : parts) total += stats.nodes[part].all.chars;
  for (int part : parts) writer.Part(part, total);
  return writer.Take();
}

}  // namespace ferrowick::extract
