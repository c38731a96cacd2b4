#include "app/cell_delegate.h"

#include <QApplication>
#include <QStyle>

#include "app/elision_start.h"
#include "app/table_model.h"

namespace ferrowick::app {

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  option->index = index;
  const QVariant line = index.data(kPreviewRole);
  if (line.isValid()) {
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->text = line.toString();
  }
  option->features &= ~QStyleOptionViewItem::WrapText;
  option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option->backgroundBrush = QBrush();
  // No style animations inside item views, as the base delegate does.
  option->styleObject = nullptr;
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  if (cell.direction == Qt::LeftToRight && cell.textElideMode == Qt::ElideRight) {
    cell.text = ElisionStart(cell.text, QFontMetricsF(cell.font), cell.rect.width());
  }
  const QWidget* widget = option.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

}  // namespace ferrowick::app
