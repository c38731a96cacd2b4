#include "app/column_fit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace ferrowick::app {

ColumnFit::ColumnFit(QTreeView* view, int fill_column, int minimum_width)
    : QObject(view), view_(view), fill_column_(fill_column), minimum_width_(minimum_width) {
  view->viewport()->installEventFilter(this);
  QObject::connect(view->header(), &QHeaderView::sectionResized, this, [this] {
    if (!fitting_) operator_resized_ = true;
  });
  Fit();
}

bool ColumnFit::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Resize) Fit();
  return false;
}

void ColumnFit::Fit() {
  if (operator_resized_) return;
  const QHeaderView* header = view_->header();
  int others = 0;
  for (int column = 0; column < header->count(); ++column) {
    if (column != fill_column_ && !header->isSectionHidden(column)) {
      others += header->sectionSize(column);
    }
  }
  fitting_ = true;
  view_->setColumnWidth(fill_column_,
                        std::max(minimum_width_, view_->viewport()->width() - others));
  fitting_ = false;
}

}  // namespace ferrowick::app
