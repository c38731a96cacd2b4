/*
 * Turns the rule table into tab pages of input controls. BuildRulePages goes through the table in
 * order; for each entry MakeControl creates the widget and files it by form name in the caller's
 * maps, and PageForm finds or makes the page it goes on. Tabs and rows therefore follow the order
 * of the table, a tab standing where its page is first used.
 */
#include "app/rule_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <string_view>

#include "scrape/rule_table.h"

namespace ferrowick::app {
namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The form of page `caption`, made (a scroll area in a new tab) on first use.
QFormLayout* PageForm(QTabWidget* tabs, std::map<std::string, QFormLayout*>& forms,
                      std::string_view caption) {
  // `forms` only borrows its pointers: each form belongs to the layout of its page.
  auto it = forms.find(std::string(caption));
  if (it != forms.end()) return it->second;
  auto* scroll = new QScrollArea;
  scroll->setObjectName(Utf8(caption));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inside = new QWidget;
  auto* column = new QVBoxLayout(inside);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  column->addLayout(form);
  // The stretch takes up the spare height, so a short page keeps its rows at the top.
  column->addStretch(1);
  // The layout must be in place before setWidget, or the scroll area would not show the widget.
  scroll->setWidget(inside);
  tabs->addTab(scroll, Utf8(caption));
  forms.emplace(std::string(caption), form);
  return form;
}

// The control is made without a parent and gets one when its row is added to a form. A link rule
// gets no control, and null tells the caller to skip it.
QWidget* MakeControl(const scrape::RuleField& rule, const RulePageControls& controls) {
  const QString name = Utf8(rule.form_name);
  const std::string key(rule.form_name);
  switch (rule.kind) {
    case scrape::RuleKind::kText:
    case scrape::RuleKind::kNumber: {
      auto* edit = new QLineEdit(Utf8(rule.default_value));
      edit->setPlaceholderText(Utf8(rule.hint));
      edit->setCursorPosition(0);
      controls.fields->emplace(key, edit);
      edit->setObjectName(name);
      return edit;
    }
    case scrape::RuleKind::kLines: {
      auto* edit = new QPlainTextEdit(Utf8(rule.default_value));
      edit->setPlaceholderText(Utf8(rule.hint));
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      // Tab moves to the next control instead of typing a tab character.
      edit->setTabChangesFocus(true);
      // Room for five lines plus 12 pixels: a line spacing of 16 gives 92.
      edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 5 + 12);
      controls.texts->emplace(key, edit);
      edit->setObjectName(name);
      return edit;
    }
    case scrape::RuleKind::kChoice: {
      auto* box = new QComboBox;
      for (std::string_view choice : rule.choices) box->addItem(Utf8(choice));
      // A default that is not among the choices gives -1, which leaves nothing selected.
      box->setCurrentIndex(box->findText(Utf8(rule.default_value)));
      controls.choices->emplace(key, box);
      box->setObjectName(name);
      return box;
    }
    case scrape::RuleKind::kBox: {
      auto* box = new QCheckBox(Utf8(rule.caption));
      // Only the exact text "1" ticks the box; an empty default leaves it clear.
      box->setChecked(rule.default_value == "1");
      controls.checks->emplace(key, box);
      box->setObjectName(name);
      return box;
    }
    case scrape::RuleKind::kLinkRule:
      break;
  }
  return nullptr;
}

}  // namespace

void BuildRulePages(QTabWidget* tabs, const RulePageControls& controls) {
  std::map<std::string, QFormLayout*> forms;
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (rule.page.empty() || rule.form_name.empty()) continue;
    QWidget* control = MakeControl(rule, controls);
    // Checked before PageForm is called, so an entry without a control cannot open an empty tab.
    if (control == nullptr) continue;
    control->setToolTip(Utf8(rule.help));
    QFormLayout* form = PageForm(tabs, forms, rule.page);
    if (rule.kind == scrape::RuleKind::kBox) {
      form->addRow(control);  // a box carries its caption itself
    } else {
      auto* label = new QLabel(Utf8(rule.caption));
      // With a buddy, a shortcut key in the caption moves the focus to the control.
      label->setBuddy(control);
      form->addRow(label, control);
    }
  }
}

}  // namespace ferrowick::app
