// The whole text of one report cell in a small read-only dialog, opened by a
// double-click (or Enter) on the cell, since the table shows one line of it.
#pragma once

#include <QDialog>

class QAbstractItemView;
class QModelIndex;
class QPlainTextEdit;

namespace ferrowick::app {

class CellViewer : public QDialog {
 public:
  explicit CellViewer(QWidget* parent);

  // Shows the whole text of `index`, titled with its column's header.
  void Show(const QModelIndex& index);
  QPlainTextEdit* TextBox() const { return text_; }

 private:
  QPlainTextEdit* text_;
};

// Opens a viewer (one per view, made on first use) over `view` whenever a
// cell of it is activated.
void OpenCellsInViewer(QAbstractItemView* view);

}  // namespace ferrowick::app
