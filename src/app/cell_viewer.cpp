/*
 * Ties a view's activated signal to a dialog that is filled anew from the activated cell each
 * time.
 */
#include "app/cell_viewer.h"

#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ferrowick::app {

CellViewer::CellViewer(QWidget* parent) : QDialog(parent), text_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("cellViewer"));
  text_->setObjectName(QStringLiteral("cellText"));
  text_->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(text_);
  resize(480, 320);
}

void CellViewer::Show(const QModelIndex& index) {
  // An invalid index has no model, so `index` must be a valid one.
  const QAbstractItemModel* model = index.model();
  setWindowTitle(model->headerData(index.column(), Qt::Horizontal).toString());
  text_->setPlainText(index.data(Qt::DisplayRole).toString());
  show();
  raise();
  activateWindow();
}

void OpenCellsInViewer(QAbstractItemView* view) {
  QObject::connect(view, &QAbstractItemView::activated, view, [view](const QModelIndex& index) {
    // The viewer is a direct child of the view, so the view owns it; closing merely hides it, and
    // the next activation finds it again.
    auto* viewer = view->findChild<CellViewer*>(QString(), Qt::FindDirectChildrenOnly);
    if (viewer == nullptr) viewer = new CellViewer(view);
    viewer->Show(index);
  });
}

}  // namespace ferrowick::app
