// Watches the window's progress bar and caption while a job runs: every value
// the bar takes (with its range at that moment) and every caption shown.
#pragma once

#include <QObject>
#include <QProgressBar>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

#include "app/main_window.h"

namespace ferrowick::app::testing {

class ProgressWatch {
 public:
  explicit ProgressWatch(MainWindow& window) : bar_(window.Progress()) {
    QObject::connect(bar_, &QProgressBar::valueChanged, &guard_, [this](int value) {
      // reset() leaves the bar below its range; that is no figure.
      if (value >= bar_->minimum()) values.emplace_back(value, bar_->maximum());
    });
    QObject::connect(&window, &QWidget::windowTitleChanged, &guard_,
                     [this](const QString& caption) {
                       captions << caption;
                       shown_with_caption.push_back(bar_->isVisible());
                     });
  }

  std::vector<std::pair<int, int>> values;  // value, maximum
  QStringList captions;
  std::vector<bool> shown_with_caption;  // the bar's visibility at each caption

 private:
  QProgressBar* bar_;
  QObject guard_;  // ends the connections with the watch
};

}  // namespace ferrowick::app::testing
