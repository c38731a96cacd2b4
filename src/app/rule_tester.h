// The 测试规则 button's work: one trial of the rules (scrape::TestRule) on a
// thread of its own, its report shown in the rule tester's dialog once it is
// done. A click while a trial runs does nothing. The window's thread never
// waits for the trial, except when the tester goes, which stops the trial's
// download and joins its thread; the trial itself never waits for the window.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

#include "scrape/shared_text.h"
#include "ui/window.h"

namespace ferrowick::app {

class RuleTestDialog;

class RuleTester {
 public:
  // `parent` hosts the dialog; `window` and `link_rule` outlive the tester.
  RuleTester(QWidget* parent, ui::Window& window, scrape::SharedText& link_rule);
  ~RuleTester();
  RuleTester(const RuleTester&) = delete;
  RuleTester& operator=(const RuleTester&) = delete;

  // Starts a trial; false when one is still running.
  bool Start();
  bool Running() const { return running_; }
  RuleTestDialog* Dialog() const { return dialog_; }
  // 生成规则: the rule controls switched to the selectors the last report
  // proposes (each 取法 to 选择器 where a selector is proposed); the user fixes
  // the rest by hand.
  void UseProposedSelectors();

 private:
  ui::Window& window_;
  scrape::SharedText& link_rule_;
  RuleTestDialog* dialog_;  // owned by the parent widget
  QObject context_;         // the report is carried to this object's thread
  std::atomic<bool> running_ = false;
  std::jthread trial_;
};

}  // namespace ferrowick::app
