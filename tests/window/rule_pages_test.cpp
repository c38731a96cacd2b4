// The rules' own tab pages: every row of the rules table that names a page has
// its control there, of its kind, with its default, and the core reads and
// sets it through the window as it does the fixed page's fields.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "account/rule_form.h"
#include "scrape/rule_table.h"
#include "text/codecs.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class RulePages : public ProgramTest {
 protected:
  ui::Window& core() { return program().core_window(); }
};

// The rows that have a page.
std::vector<const scrape::RuleField*> PagedRules() {
  std::vector<const scrape::RuleField*> rows;
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (!rule.page.empty()) rows.push_back(&rule);
  }
  return rows;
}

const char* ClassOf(scrape::RuleKind kind) {
  switch (kind) {
    case scrape::RuleKind::kText:
    case scrape::RuleKind::kNumber:
      return "QLineEdit";
    case scrape::RuleKind::kLines:
      return "QPlainTextEdit";
    case scrape::RuleKind::kChoice:
      return "QComboBox";
    case scrape::RuleKind::kBox:
      return "QCheckBox";
    case scrape::RuleKind::kLinkRule:
      break;
  }
  return "";
}

// A value other than the row's default that the row can hold.
text::Text OtherValue(const scrape::RuleField& rule) {
  switch (rule.kind) {
    case scrape::RuleKind::kNumber:
      return rule.default_value == "7" ? "8" : "7";
    case scrape::RuleKind::kChoice:
      return text::Utf8ToText(rule.choices.back() == rule.default_value ? rule.choices.front()
                                                                        : rule.choices.back());
    default:
      return text::Utf8ToText("第一行 é\n第二行\t二");
  }
}

TEST_F(RulePages, EachPageFollowsTheFixedPagesInTheTablesOrder) {
  auto* tabs = window().Tabs();
  std::vector<QString> pages;
  for (const scrape::RuleField* rule : PagedRules()) {
    if (std::find(pages.begin(), pages.end(), Utf8(rule->page)) == pages.end()) {
      pages.push_back(Utf8(rule->page));
    }
  }
  // The rule pages, then the 任务 page last of all.
  ASSERT_EQ(tabs->count(), 3 + static_cast<int>(pages.size()) + 1);
  EXPECT_EQ(tabs->tabText(tabs->count() - 1), Utf8("任务"));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(tabs->tabText(3 + static_cast<int>(i)), pages[i]);
  }
}

TEST_F(RulePages, EveryPagedRuleHasItsControlWithItsDefaultOnItsPage) {
  auto* tabs = window().Tabs();
  const scrape::Rules defaults;
  const scrape::Rules shown = account::ReadRulesFrom(core());
  for (const scrape::RuleField* rule : PagedRules()) {
    SCOPED_TRACE(std::string(rule->key));
    auto* control = window().findChild<QWidget*>(Utf8(rule->form_name));
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), ClassOf(rule->kind));
    QWidget* page = nullptr;
    for (int i = 3; i < tabs->count(); ++i) {
      if (tabs->tabText(i) == Utf8(rule->page)) page = tabs->widget(i);
    }
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isAncestorOf(control));
    if (rule->box != nullptr) {
      EXPECT_EQ(shown.*rule->box, defaults.*rule->box);
    } else {
      EXPECT_EQ(shown.*rule->text, defaults.*rule->text);
    }
  }
}

TEST_F(RulePages, TheCoreSetsAndReadsEveryPagedRuleThroughTheWindow) {
  scrape::Rules changed;
  for (const scrape::RuleField* rule : PagedRules()) {
    if (rule->box != nullptr) {
      changed.*rule->box = !(changed.*rule->box);
    } else {
      changed.*rule->text = OtherValue(*rule);
    }
  }
  account::ShowRules(core(), changed);
  const scrape::Rules read = account::ReadRulesFrom(core());
  for (const scrape::RuleField* rule : PagedRules()) {
    SCOPED_TRACE(std::string(rule->key));
    if (rule->box != nullptr) {
      EXPECT_EQ(read.*rule->box, changed.*rule->box);
      auto* box = window().findChild<QCheckBox*>(Utf8(rule->form_name));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->isChecked(), changed.*rule->box);
    } else {
      EXPECT_EQ(read.*rule->text, changed.*rule->text);
    }
  }
}

TEST_F(RulePages, WhatTheOperatorTypesIsWhatTheCoreReads) {
  for (const scrape::RuleField* rule : PagedRules()) {
    SCOPED_TRACE(std::string(rule->key));
    const QString name = Utf8(rule->form_name);
    const QString typed = Utf8(text::TextToUtf8(OtherValue(*rule)));
    if (auto* edit = window().findChild<QLineEdit*>(name)) edit->setText(typed);
    if (auto* edit = window().findChild<QPlainTextEdit*>(name)) edit->setPlainText(typed);
    if (auto* box = window().findChild<QComboBox*>(name)) box->setCurrentText(typed);
    if (auto* box = window().findChild<QCheckBox*>(name)) box->toggle();
    const scrape::Rules read = account::ReadRulesFrom(core());
    if (rule->box != nullptr) {
      EXPECT_NE(read.*rule->box, scrape::Rules().*rule->box);
    } else {
      EXPECT_EQ(read.*rule->text, OtherValue(*rule));
    }
  }
}

}  // namespace
}  // namespace ferrowick::app::testing
