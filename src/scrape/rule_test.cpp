#include "scrape/rule_test.h"

#include "scrape/fetch.h"

#include <charconv>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "extract/selector_proposal.h"
#include "html/document.h"
#include "html/node_text.h"
#include "html/selector.h"
#include "http/status_texts.h"
#include "http/web_request.h"
#include "scrape/article.h"
#include "scrape/auto_rules.h"
#include "scrape/link_matches.h"
#include "scrape/link_selection.h"
#include "scrape/list_pages.h"
#include "scrape/messages.h"
#include "scrape/replacements.h"
#include "scrape/selector_check.h"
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
  // Holds nullopt when the body can be used.
  std::optional<Text> problem;
};

// The download goes as the scrape's do (proxy, User-Agent, cookie, trusted
// certificates, the gap), but is tried once: a trial waits for no backoff.
Fetched Fetch(std::string_view url, std::stop_token stop, DownloadConnections& connections) {
  FetchedPage page = FetchArticle(url, std::move(stop), &connections);
  Fetched fetched{std::move(page.page), std::nullopt};
  const Text status = page.status_text;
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

bool Given(const Text& selector) { return selector.find_first_not_of(" \t\r\n") != Text::npos; }

// Runs one selector over `page` and logs how many elements it matched and the
// first one; a selector that does not compile or matches nothing is a
// failure. Returns whether it matched.
bool TrySelector(ui::Window& window, std::string_view caption, const Text& selector,
                 const Text& page, RuleTestReport& report) {
  if (const Text problem = SelectorProblem(selector); !problem.empty()) {
    report.failures.push_back(Message(caption) + Message("：") + problem);
    return false;
  }
  auto compiled = html::Selector::Compile(selector);
  const html::Document document = html::Document::FromText(page);
  const std::vector<xmlNode*> matched = html::Select(document, std::get<html::Selector>(compiled));
  SelectorTrial trial{Message(caption), static_cast<int>(matched.size()), {}};
  if (!matched.empty()) {
    const Text outer = html::OuterHtml(matched.front());
    trial.first = outer.substr(0, text::CharactersLength(outer, kTestFirstMatchCharacters));
  }
  Log(window, trial.caption + Message(" 匹配 ") + Text(std::to_string(trial.count)) +
                  Message(" 个") +
                  (trial.count > 0 ? Message("，第一个：") + trial.first : Text()));
  if (trial.count == 0) {
    report.failures.push_back(trial.caption + Message("没有匹配到任何元素"));
  }
  report.selectors.push_back(std::move(trial));
  return !matched.empty();
}

RuleTestReport Run(ui::Window& window, const Rules& rules, std::stop_token stop) {
  RuleTestReport report;
  const bool links_by_selector = Given(rules.link_selector);
  const bool links_by_auto = LinksByAuto(rules);
  if (rules.link_rule.empty() && !links_by_selector && !links_by_auto) {
    report.failures.push_back(Message(kNoRuleMessage));
    return report;
  }

  report.list_address = FirstListPageAddress(rules);
  Log(window, Message("列表页 ") + report.list_address);
  DownloadSettings settings = DownloadSettings::For(rules);
  settings.retries = 0;
  DownloadConnections connections(false, std::move(settings));
  Fetched list = Fetch(report.list_address, stop, connections);
  if (list.problem) {
    report.failures.push_back(Message("列表页无法访问：") + *list.problem);
    return report;
  }

  std::optional<std::vector<LinkMatch>> matches;
  if (links_by_auto) {
    matches = AutoLinks({{report.list_address, std::move(list.body)}});
  } else if (links_by_selector) {
    if (!TrySelector(window, "链接选择器", rules.link_selector, list.body, report)) return report;
    matches = SelectLinks(rules, {{report.list_address, std::move(list.body)}});
  } else {
    matches = MatchLinks(rules, list.body);
  }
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
  Fetched article = Fetch(report.article_address, stop, connections);
  if (article.problem) {
    report.failures.push_back(Message("文章页无法访问：") + *article.problem);
    return report;
  }
  // A part taken by 自动 has no rule to check beforehand.
  if (rules.TitleBySelector() && !TitleByAuto(rules)) {
    TrySelector(window, "标题选择器", rules.title_selector, article.body, report);
  } else if (!TitleByAuto(rules)) {
    CheckMarkers(article.body, "标题", rules.title_before, rules.title_after, report);
  }
  if (rules.ContentBySelector() && !ContentByAuto(rules)) {
    TrySelector(window, "内容选择器", rules.content_selector, article.body, report);
    if (Given(rules.remove_selector)) {
      // Elements to remove need not be on every page: no match is no failure.
      const std::size_t failures = report.failures.size();
      TrySelector(window, "移除元素", rules.remove_selector, article.body, report);
      if (!report.selectors.empty() && report.selectors.back().caption == Message("移除元素")) {
        report.failures.resize(failures);
      }
    }
  } else if (!ContentByAuto(rules)) {
    CheckMarkers(article.body, "内容", rules.content_before, rules.content_after, report);
  }
  if (TitleByAuto(rules) || ContentByAuto(rules)) {
    const extract::ProposedSelectors proposed = extract::ProposeSelectors(
        text::TextToUtf8(article.body), text::TextToUtf8(report.article_address));
    report.proposed_title_selector = text::Utf8ToText(proposed.title);
    report.proposed_content_selector = text::Utf8ToText(proposed.content);
    Log(window, Message("生成规则：标题选择器 ") + report.proposed_title_selector +
                    Message("，内容选择器 ") + report.proposed_content_selector);
  }
  // Cut as the scrape cuts, the replacement pairs applied one by one so
  // that the report can say which of them found something.
  Rules without_pairs = rules;
  without_pairs.replacements.clear();
  Article cut = TakeArticle(without_pairs, std::move(article.body), report.article_address);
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
