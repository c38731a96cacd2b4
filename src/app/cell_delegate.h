// Drawing a report table's cells one line each: the text comes from the
// model's preview role (at most its first characters, line breaks as spaces),
// so painting a cell never converts or lays out a long content whole, and
// every row is one line high. The style elides the line at the column's width;
// it is handed only the start of the line that its eliding needs (see
// ElisionStart), so a repaint shapes a few dozen characters a cell.
#pragma once

#include <QStyledItemDelegate>

namespace ferrowick::app {

class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // As the base delegate paints, with the preview line cut to its start
  // that the cell's width needs.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // The view's own option with the cell's preview line as its text. The
  // table models give no font, colour, check or icon roles, so the display
  // role (the whole text) is never read here.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace ferrowick::app
