// A report table's rows as a Qt item model over the core's table store. The
// store is filled from any thread; the model tells its views what changed
// only when ShowChanges runs on the window's thread, as one insertion of the
// rows appended since and one change over the range of rows whose cells were
// set, so a view lays out and repaints once per batch instead of once per
// cell.
//
// The display, tooltip and accessible-text roles give a cell's whole text as
// stored, line breaks included. kPreviewRole gives what one line of a view
// shows of it: at most its first kPreviewCharacters characters, each line
// break as a space, converted from that prefix alone.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "ui/table_store.h"

namespace ferrowick::app {

inline constexpr int kPreviewRole = Qt::UserRole + 1;
inline constexpr int kPreviewCharacters = 512;

class TableModel : public QAbstractTableModel {
 public:
  // A model over `store` with one column per header; the store outlives it.
  TableModel(ui::TableStore& store, QStringList headers, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // On the window's thread: takes what changed in the store since the last
  // call and tells the views. True when rows were added.
  bool ShowChanges();

 private:
  ui::TableStore& store_;
  QStringList headers_;
  int shown_rows_ = 0;  // the rows the views have been told of
};

}  // namespace ferrowick::app
