#include "scrape/rule_test.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "http/status_texts.h"
#include "http/web_request.h"
#include "scrape/article.h"
#include "scrape/link_matches.h"
#include "scrape/list_pages.h"
#include "scrape/messages.h"
#include "scrape/replacements.h"
#include "text/codecs.h"
#include "text/slicing.h"
#include "ui/log.h"

namespace ferrowick::scrape {
namespace {

using text::Message;
using text::Text;

// The answer to one GET as the scrape makes it, and why it cannot be used:
// a failed request (its numbered failure text) or an HTTP error status.
struct Fetched {
  Text body;
  std::optional<Text> problem;
};

Fetched Fetch(std::string_view url, std::stop_token stop) {
  http::WebRequestOptions options;
  options.method = http::kGet;
  options.stop = std::move(stop);
  http::WebResponse response = http::WebRequest(url, options);
  Fetched fetched{std::move(response.text), std::nullopt};
  const Text status = response.status_text.value_or(Text());
  int code = 0;
  std::from_chars(status.data(), status.data() + status.size(), code);
  if (status.empty() || http::status::IsFailureText(status) || code >= 400) {
    fetched.problem = status.empty() ? Message("无应答") : status;
  }
  return fetched;
}

// Checks one marker pair of the page; a failure names the field's caption
// and the marker that is missing.
void CheckMarkers(std::string_view page, std::string_view what, const Text& before,
                  const Text& after, RuleTestReport& report) {
  switch (text::FindMarkers(page, before, after)) {
    case text::MarkersFound::kBoth:
      return;
    case text::MarkersFound::kNoBefore:
      report.failures.push_back(Message(what) + Message("前标记在文章页中没有找到：") + before);
      return;
    case text::MarkersFound::kNoAfter:
      report.failures.push_back(Message(what) + Message("后标记在前标记之后没有找到：") + after);
      return;
  }
}

void Log(ui::Window& window, const Text& message) {
  ui::AppendLog(window, Message(kTestPrefix) + message);
}

RuleTestReport Run(ui::Window& window, const Rules& rules, std::stop_token stop) {
  RuleTestReport report;
  if (rules.link_rule.empty()) {
    report.failures.push_back(Message(kNoRuleMessage));
    return report;
  }

  report.list_address = FirstListPageAddress(rules);
  Log(window, Message("列表页 ") + report.list_address);
  Fetched list = Fetch(report.list_address, stop);
  if (list.problem) {
    report.failures.push_back(Message("列表页无法访问：") + *list.problem);
    return report;
  }

  const std::optional<std::vector<LinkMatch>> matches = MatchLinks(rules, list.body);
  Text().swap(list.body);
  if (!matches) {
    report.failures.push_back(Message("链接规则不是有效的正则表达式，无法使用"));
    return report;
  }
  for (const LinkMatch& link : *matches) {
    if (link.off_site) {
      Log(window, Message(kLinkOffSite) + link.address);
      continue;
    }
    if (report.link_count++ < kTestLinksShown) report.links.push_back(link.address);
  }
  Log(window, Message("找到链接 ") + Text(std::to_string(report.link_count)) + Message(" 个"));
  if (report.link_count == 0) {
    report.failures.push_back(matches->empty() ? Message("链接规则在列表页中没有匹配到任何链接")
                                               : Message("匹配到的链接都不在目标站点"));
    return report;
  }

  report.article_address = report.links.front();
  Log(window, Message("文章页 ") + report.article_address);
  Fetched article = Fetch(report.article_address, stop);
  if (article.problem) {
    report.failures.push_back(Message("文章页无法访问：") + *article.problem);
    return report;
  }
  CheckMarkers(article.body, "标题", rules.title_before, rules.title_after, report);
  CheckMarkers(article.body, "内容", rules.content_before, rules.content_after, report);
  // Cut as the scrape cuts, the replacement pairs applied one by one so
  // that the report can say which of them found something.
  Rules without_pairs = rules;
  without_pairs.replacements.clear();
  Article cut = CutArticle(without_pairs, std::move(article.body));
  const std::vector<Replacement> pairs = ParseReplacements(rules.replacements);
  report.replacement_pairs = static_cast<int>(pairs.size());
  for (const Replacement& pair : pairs) {
    Text title = ApplyReplacements(cut.title, {pair});
    Text content = ApplyReplacements(cut.content, {pair});
    if (title != cut.title || content != cut.content) ++report.replacements_applied;
    cut.title = std::move(title);
    cut.content = std::move(content);
  }
  if (!pairs.empty()) {
    Log(window, Message("内容替换 ") + std::to_string(report.replacement_pairs) +
                    Message(" 对，有替换的 ") + std::to_string(report.replacements_applied) +
                    Message(" 对"));
  }
  report.title = std::move(cut.title);
  report.content = cut.content.substr(0, text::CharactersLength(cut.content, kTestContentCharacters));
  Log(window, Message("标题：") + report.title);
  return report;
}

}  // namespace

RuleTestReport TestRule(ui::Window& window, const Rules& rules, std::stop_token stop) {
  RuleTestReport report;
  const bool finished = ui::RunLogged(window, Message(kTestPrefix) + Message("出错："),
                                      [&] { report = Run(window, rules, std::move(stop)); });
  if (!finished) report.failures.push_back(Message("测试中途出错，详见日志"));
  for (const Text& failure : report.failures) Log(window, failure);
  if (finished && report.failures.empty()) Log(window, Message("规则测试通过"));
  return report;
}

}  // namespace ferrowick::scrape
