#include "publish/skip_rules.h"

#include <string>

#include "text/codecs.h"

namespace ferrowick::publish {
namespace {

using text::Message;
using text::Text;

// The words of a rule's text: one a line, spaces at the ends trimmed, empty
// lines left out.
std::vector<Text> Words(std::string_view lines) {
  std::vector<Text> words;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    Text word = text::Trim(line);
    while (!word.empty() && (word.back() == '\r' || word.back() == '\t')) word.pop_back();
    while (!word.empty() && word.front() == '\t') word.erase(0, 1);
    if (!word.empty()) words.push_back(std::move(word));
  }
  return words;
}

bool Holds(const ui::Article& article, const Text& word) {
  return text::FindIgnoreCase(article.title, word) > 0 ||
         text::FindIgnoreCase(article.content, word) > 0;
}

Text Quoted(const Text& word) { return Message("“") + word + Message("”"); }

}  // namespace

int ContentLength(std::string_view content) {
  int characters = 0;
  bool in_tag = false;
  for (std::size_t i = 0; i < content.size();) {
    const std::size_t length = text::CharactersLength(content.substr(i), 1);
    const std::string_view character = content.substr(i, length);
    i += length;
    if (in_tag) {
      if (character == ">") in_tag = false;
      continue;
    }
    if (character == "<") {
      in_tag = true;
      continue;
    }
    if (character == " " || character == "\t" || character == "\r" || character == "\n" ||
        character == "\xA1\xA1") {
      continue;
    }
    ++characters;
  }
  return characters;
}

std::optional<Text> SkipReason(const ui::Article& article, const scrape::Rules& rules) {
  if (article.fetch == ui::FetchOutcome::kDownloadFailed) return Message("下载失败");
  if (article.fetch == ui::FetchOutcome::kPageError || article.http_status >= 400) {
    return Message("页面 ") + std::to_string(article.http_status);
  }
  if (ui::IsBlankText(article.title)) return Message("标题为空");
  if (ui::IsBlankText(article.content)) return Message("内容为空");
  if (const int least = rules.MinLength(); least > 0) {
    const int length = ContentLength(article.content);
    if (length < least) {
      return Message("字数 ") + std::to_string(length) + " < " + std::to_string(least);
    }
  }
  for (const Text& word : Words(rules.must_not_contain)) {
    if (Holds(article, word)) return Message("含有") + Quoted(word);
  }
  const std::vector<Text> wanted = Words(rules.must_contain);
  if (wanted.empty()) return std::nullopt;
  Text missing;
  for (const Text& word : wanted) {
    if (Holds(article, word)) return std::nullopt;
    if (!missing.empty()) missing += Message("、");
    missing += Quoted(word);
  }
  return Message("不含") + missing;
}

}  // namespace ferrowick::publish
