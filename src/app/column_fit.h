// Keeps one column of a report view as wide as the room its other columns
// leave in the viewport, so that every column is in view without scrolling
// sideways: when the view is first shown, and again whenever the viewport's
// width changes (a vertical scroll bar coming or going, a new style). Once
// the operator resizes a column, the widths are theirs and are left alone.
#pragma once

#include <QObject>

class QEvent;
class QTreeView;

namespace ferrowick::app {

class ColumnFit : public QObject {
 public:
  // Owned by `view`; `fill_column` is never made narrower than `minimum_width`.
  ColumnFit(QTreeView* view, int fill_column, int minimum_width);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fit();

  QTreeView* view_;
  int fill_column_;
  int minimum_width_;
  bool fitting_ = false;           // the resize under way is this object's own
  bool operator_resized_ = false;  // a column was resized by anything else
};

}  // namespace ferrowick::app
