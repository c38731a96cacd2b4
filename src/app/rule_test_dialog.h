// The rule tester's dialog: what one trial of the rules found (the links,
// the article's title, its content as text and rendered), or what failed.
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

 private:
  QLabel* outcome_;
  QLabel* link_count_;
  QPlainTextEdit* links_;
  QPlainTextEdit* selectors_;
  QFormLayout* form_;
  QLineEdit* title_;
  QLabel* replacements_;
  QPlainTextEdit* content_;
  OfflineBrowser* rendered_;
};

}  // namespace ferrowick::app
