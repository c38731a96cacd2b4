// The rows of one report table, held in the core: the scrape's threads append
// rows and set cells, the posting reads them, and a view shows them, each
// without waiting for the others' threads. Every call is one whole operation
// under one mutex. A single lock is enough here: each operation holds it for
// one copy of one cell (or one row's allocation), so no caller holds it long,
// and it keeps a row's number, its cells and the change record in step. Cells
// are read by copy, so no reader keeps a reference into rows that another
// thread may move as the table grows.
//
// The store also records what changed since a view last looked (rows appended
// and the range of rows whose cells were set), so the view can be told in
// batches, and calls a listener when the first change after a look arrives.
//
// A row may hold fields beyond the columns a view shows (`kept_fields`): a
// typed store built on this one (ResultsStore) keeps a record's other fields
// there, under the same lock as its cells, so that a row's record and its
// cells are appended, set and cleared as one.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "text/text.h"

namespace ferrowick::ui {

class TableStore {
 public:
  // A table of `columns` shown columns, `kept_fields` further fields per row
  // that only a derived store reads and writes, and no rows.
  explicit TableStore(int columns, int kept_fields = 0);
  TableStore(const TableStore&) = delete;
  TableStore& operator=(const TableStore&) = delete;

  int ColumnCount() const { return columns_; }

  // Appends a row of empty cells and returns its number (rows count from 0).
  int AppendRow();
  // Sets one cell; a row or column outside the table changes nothing.
  void SetCell(int row, int column, text::Text text);
  // The cell's text; empty for a cell that does not exist.
  text::Text Cell(int row, int column) const;
  // At most the first `max_bytes` bytes of the cell, for a view that shows
  // only the start of a long text.
  text::Text CellPrefix(int row, int column, std::size_t max_bytes) const;
  int RowCount() const;
  // Every row's shown cells, copied.
  std::vector<std::vector<text::Text>> Rows() const;
  // Drops every row and gives their storage back.
  void Clear();

  // What changed since the last TakeChanges.
  struct Changes {
    bool cleared = false;  // Clear ran: a view starts over from the rows now held
    int rows = 0;          // rows held now
    // Rows whose cells were set, first to last; first_changed is -1 when none.
    // Rows appended since are among them when their cells were set.
    int first_changed = -1;
    int last_changed = -1;
  };
  // The changes since the last call, which start a new record.
  Changes TakeChanges();

  // Called, outside the lock, by the change that follows a TakeChanges (or
  // the first change of all); a view uses it to schedule its next look. Set
  // before other threads use the store.
  void SetChangeListener(std::function<void()> listener);

 protected:
  // Every field of `row`, the shown columns first; empty for a row that does
  // not exist.
  std::vector<text::Text> Fields(int row) const;
  // Sets every field of `row` at once (as many as given, from the first); a
  // row outside the table changes nothing.
  void SetFields(int row, std::vector<text::Text> fields);

 private:
  // Notes a change of rows [row, row] (or only rows appended when row < 0);
  // true when the listener is due. Under the lock.
  bool NoteChange(int row);
  void Notify(bool due) const {
    if (due && listener_) listener_();
  }

  const int columns_;
  const int fields_;  // columns_ and the kept fields
  mutable std::mutex mutex_;
  std::vector<std::vector<text::Text>> rows_;
  Changes changes_;
  bool pending_ = false;  // changes_ holds something a view has not taken
  std::function<void()> listener_;
};

}  // namespace ferrowick::ui
