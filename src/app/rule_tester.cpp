#include "app/rule_tester.h"

#include <QMetaObject>
#include <QPushButton>

#include <utility>

#include "account/rule_form.h"
#include "app/rule_test_dialog.h"
#include "scrape/rule_table.h"
#include "scrape/rule_test.h"
#include "text/codecs.h"

namespace ferrowick::app {

RuleTester::RuleTester(QWidget* parent, ui::Window& window, scrape::SharedText& link_rule)
    : window_(window), link_rule_(link_rule), dialog_(new RuleTestDialog(parent)) {
  QObject::connect(dialog_->GenerateButton(), &QPushButton::clicked, &context_,
                   [this] { UseProposedSelectors(); });
}

void RuleTester::UseProposedSelectors() {
  const scrape::RuleTestReport& report = dialog_->Report();
  scrape::Rules rules = account::ReadRulesFrom(window_, link_rule_.Get());
  const text::Text by_selector = text::Utf8ToText(scrape::kTakeBySelector);
  if (!report.proposed_title_selector.empty()) {
    rules.title_selector = report.proposed_title_selector;
    rules.title_by = by_selector;
  }
  if (!report.proposed_content_selector.empty()) {
    rules.content_selector = report.proposed_content_selector;
    rules.content_by = by_selector;
  }
  account::ShowRules(window_, rules);
}

RuleTester::~RuleTester() {
  trial_.request_stop();
  if (trial_.joinable()) trial_.join();
}

bool RuleTester::Start() {
  if (running_.exchange(true)) return false;
  if (trial_.joinable()) trial_.join();  // the last trial has ended: only its thread is left
  // The rules as the fields and the link rule stand at the click.
  scrape::Rules rules =
      account::WithSavedProxyPassword(account::ReadRulesFrom(window_, link_rule_.Get()));
  trial_ = std::jthread([this, rules = std::move(rules)](std::stop_token stop) {
    scrape::RuleTestReport report = scrape::TestRule(window_, rules, stop);
    // Dropped unread when the tester has gone with its context.
    QMetaObject::invokeMethod(
        &context_,
        [this, report = std::move(report)] {
          running_ = false;
          dialog_->Show(report);
        },
        Qt::QueuedConnection);
  });
  return true;
}

}  // namespace ferrowick::app
