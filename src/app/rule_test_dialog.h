// The rule tester's dialog: what one trial of the rules found (the links,
// the article's title, its content as text and rendered), or what failed;
// after a trial by 自动, the selectors proposed for the title and the content
// and the 生成规则 button that switches the rules to them.
// The rendered content is shown without any network access or file read:
// images and style sheets the page names are not loaded, links do nothing.
#pragma once

#include <QDialog>
#include <QTextBrowser>

#include "scrape/rule_test.h"

class QLabel;
class QLineEdit;
class QFormLayout;
class QPlainTextEdit;
class QPushButton;

namespace ferrowick::app {

// A read-only browser that loads nothing: every resource the HTML names
// (remote, local or relative) comes back empty, and a click on a link opens
// nothing.
class OfflineBrowser : public QTextBrowser {
 public:
  explicit OfflineBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
};

class RuleTestDialog : public QDialog {
 public:
  explicit RuleTestDialog(QWidget* parent);

  // Fills every part from `report` (texts are Text, GB18030).
  void Show(const scrape::RuleTestReport& report);
  // The report shown last.
  const scrape::RuleTestReport& Report() const { return report_; }
  // 生成规则: enabled when the report proposes a selector.
  QPushButton* GenerateButton() const { return generate_; }

 private:
  scrape::RuleTestReport report_;
  QLabel* outcome_;
  QLabel* link_count_;
  QPlainTextEdit* links_;
  QPlainTextEdit* selectors_;
  QFormLayout* form_;
  QLineEdit* title_;
  QLabel* replacements_;
  QPlainTextEdit* content_;
  OfflineBrowser* rendered_;
  QLineEdit* proposed_title_;
  QLineEdit* proposed_content_;
  QPushButton* generate_;
};

}  // namespace ferrowick::app
