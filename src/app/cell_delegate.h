// Drawing a report table's cells one line each: the text comes from the
// model's preview role (at most its first characters, line breaks as spaces),
// so painting a cell never converts or lays out a long content whole, and
// every row is one line high. The style elides the line at the column's width.
#pragma once

#include <QStyledItemDelegate>

namespace ferrowick::app {

class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // The view's own option with the cell's preview line as its text. The
  // table models give no font, colour, check or icon roles, so the display
  // role (the whole text) is never read here.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace ferrowick::app
