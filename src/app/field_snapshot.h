// The edit boxes' texts (one-line and several-lines), the check boxes' states, the choice boxes' selections
// and the selected category as the core reads them,
// kept current on the window's thread on every edit, so that a worker reading
// a field during a run takes a copy under a lock instead of waiting for the
// window's thread. A change made on the window's thread (typed by the
// operator or set by a carried call) is in the snapshot before that change
// returns, so a thread that set a field reads its new text afterwards.
#pragma once

#include <QObject>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/main_window.h"
#include "ui/window.h"

namespace ferrowick::app {

class FieldSnapshot {
 public:
  // Made on the window's thread; `window` outlives this object.
  explicit FieldSnapshot(MainWindow& window);

  // Any thread: the text of edit box `form_name`, empty for an unknown name.
  text::Text FieldText(std::string_view form_name) const;
  // Any thread: whether check box `form_name` is ticked; false for an
  // unknown name.
  bool IsChecked(std::string_view form_name) const;
  // Any thread: the selected index of choice box `form_name`; -1 for none
  // or an unknown name.
  int ChoiceIndex(std::string_view form_name) const;
  // Any thread: the selected item of 组合框1; nullopt when none is selected.
  std::optional<text::Text> SelectedCategory() const;

  // On the window's thread: while held, passing states of the category box
  // (such as the item it selects by itself when it gets its first one) are
  // not taken; the release takes the box's state once.
  void HoldCategory(bool hold);

 private:
  void TakeCategory();

  MainWindow& window_;
  QObject receiver_;  // the edits' signals reach this snapshot while it lives
  mutable std::mutex mutex_;
  std::map<std::string, text::Text, std::less<>> fields_;
  std::map<std::string, bool, std::less<>> checked_;
  std::map<std::string, int, std::less<>> choices_;
  std::optional<text::Text> category_;
  bool held_ = false;  // the window's thread only
};

}  // namespace ferrowick::app
