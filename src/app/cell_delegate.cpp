#include "app/cell_delegate.h"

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

}  // namespace ferrowick::app
