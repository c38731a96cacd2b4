// The table store: rows and cells as the window interface defines them and
// the change record a view takes in batches (threads at once: see
// table_store_threads.cpp).
#include "ui/table_store.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace ferrowick::ui {
namespace {

using text::Text;

TEST(TableStore, RowsAndCells) {
  TableStore store(3);
  EXPECT_EQ(store.ColumnCount(), 3);
  EXPECT_EQ(store.RowCount(), 0);
  EXPECT_EQ(store.AppendRow(), 0);
  EXPECT_EQ(store.AppendRow(), 1);
  store.SetCell(1, 2, "content\r\nline 2");
  store.SetCell(0, 0, "1");
  struct Case {
    int row, column;
    Text want;
  };
  // With two rows and three columns, valid indexes are rows 0 to 1 and columns 0 to 2. A read
  // outside them gives the same empty text as a cell never set, so a caller can't tell the two
  // apart by Cell alone.
  for (const Case& c : std::initializer_list<Case>{
           {0, 0, "1"},
           {1, 2, "content\r\nline 2"},  // whole, line breaks included
           {0, 1, ""},                   // never set
           {2, 0, ""},                   // no such row
           {-1, 0, ""},
           {0, 3, ""},  // no such column
           {0, -1, ""}}) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    EXPECT_EQ(store.Cell(c.row, c.column), c.want);
  }
  EXPECT_EQ(store.RowCount(), 2);
  // Rows come back at full width, with empty text in the unset cells.
  EXPECT_EQ(store.Rows(), (std::vector<std::vector<Text>>{{"1", "", ""}, {"", "", "content\r\nline 2"}}));
}

TEST(TableStore, SetCellOutsideTheTableChangesNothing) {
  struct Case {
    int row, column;
  };
  // The store below has one row and two columns, so {1, 0} and {0, 2} are the first positions past
  // each end.
  for (const Case& c : std::initializer_list<Case>{{1, 0}, {-1, 0}, {0, 2}, {0, -1}, {100, 100}}) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    TableStore store(2);
    store.AppendRow();
    // Takes the appended row out of the record, so that what the later TakeChanges reports can
    // come from SetCell alone.
    store.TakeChanges();
    store.SetCell(c.row, c.column, "x");
    EXPECT_EQ(store.Rows(), (std::vector<std::vector<Text>>{{"", ""}}));
    const TableStore::Changes changes = store.TakeChanges();
    // -1 means no cell was set; rows is the table's total, not the number added, and so stays 1.
    EXPECT_EQ(changes.first_changed, -1);
    EXPECT_EQ(changes.rows, 1);
  }
}

TEST(TableStore, CellPrefix) {
  TableStore store(1);
  store.AppendRow();
  store.SetCell(0, 0, "abcdef");
  struct Case {
    int row;
    std::size_t max_bytes;
    Text want;
  };
  // The limit is a maximum: 6 and 100 both give the whole six-byte cell, 0 gives nothing, and a
  // row that doesn't exist gives empty text whatever the limit.
  for (const Case& c : std::initializer_list<Case>{
           {0, 3, "abc"}, {0, 6, "abcdef"}, {0, 100, "abcdef"}, {0, 0, ""}, {1, 3, ""}}) {
    SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.max_bytes));
    EXPECT_EQ(store.CellPrefix(c.row, 0, c.max_bytes), c.want);
  }
}

TEST(TableStore, ChangesSinceTheLastLook) {
  struct Case {
    const char* name;
    int rows_before;  // appended and taken before the steps
    std::vector<int> appended_then_set;  // -1: append a row, else set a cell of that row
    TableStore::Changes want;
  };
  // Set cells are recorded as one range from the lowest to the highest row: 7, 2, 4 gives 2 to 7,
  // untouched rows included. Appending alone leaves the range at -1 and shows only in rows. In the
  // last case five old rows make the new ones 5 and 6, so setting 6 and 0 gives 0 to 6 with rows
  // at 7.
  for (const Case& c : std::initializer_list<Case>{
           {"nothing", 3, {}, {.rows = 3, .first_changed = -1, .last_changed = -1}},
           {"appended only", 0, {-1, -1}, {.rows = 2, .first_changed = -1, .last_changed = -1}},
           {"appended and set", 1, {-1, 1}, {.rows = 2, .first_changed = 1, .last_changed = 1}},
           {"a range of old rows", 10, {7, 2, 4}, {.rows = 10, .first_changed = 2, .last_changed = 7}},
           {"old and new rows", 5, {-1, -1, 6, 0}, {.rows = 7, .first_changed = 0, .last_changed = 6}},
       }) {
    SCOPED_TRACE(c.name);
    TableStore store(2);
    for (int i = 0; i < c.rows_before; ++i) store.AppendRow();
    store.TakeChanges();
    for (int step : c.appended_then_set) {
      if (step < 0) {
        store.AppendRow();
      } else {
        store.SetCell(step, 1, "x");
      }
    }
    const TableStore::Changes got = store.TakeChanges();
    EXPECT_FALSE(got.cleared);
    EXPECT_EQ(got.rows, c.want.rows);
    EXPECT_EQ(got.first_changed, c.want.first_changed);
    EXPECT_EQ(got.last_changed, c.want.last_changed);
    // Taking starts a new record.
    const TableStore::Changes again = store.TakeChanges();
    // The total stays as it was; only the changed range is reset by taking.
    EXPECT_EQ(again.rows, c.want.rows);
    EXPECT_EQ(again.first_changed, -1);
  }
}

TEST(TableStore, ClearStartsOver) {
  TableStore store(2);
  store.AppendRow();
  store.SetCell(0, 0, "x");
  store.TakeChanges();
  store.Clear();
  EXPECT_EQ(store.RowCount(), 0);
  EXPECT_EQ(store.Cell(0, 0), "");
  // The cleared flag tells a view to drop the rows it shows, which a row count alone could not: a
  // table cleared and refilled may have the same count.
  const TableStore::Changes changes = store.TakeChanges();
  EXPECT_TRUE(changes.cleared);
  EXPECT_EQ(changes.rows, 0);
  // Row numbers restart at 0, so numbers kept from before Clear must not be used again.
  EXPECT_EQ(store.AppendRow(), 0);
}

TEST(TableStore, ListenerOnceForEachBatch) {
  TableStore store(2);
  int calls = 0;
  store.SetChangeListener([&] { ++calls; });
  store.AppendRow();
  store.SetCell(0, 0, "a");
  store.AppendRow();
  // Three changes made one call: the first change after a take calls the listener, and later ones
  // stay silent until TakeChanges is called.
  EXPECT_EQ(calls, 1);
  store.TakeChanges();
  EXPECT_EQ(calls, 1);
  store.SetCell(1, 1, "b");
  store.SetCell(0, 1, "c");
  EXPECT_EQ(calls, 2);
  // Taking here makes the listener ready to be called again; without it a wrong call for the
  // outside cell below would go unnoticed.
  store.TakeChanges();
  store.SetCell(5, 0, "outside");  // no change, no call
  store.Cell(0, 0);
  EXPECT_EQ(calls, 2);
  store.Clear();
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace ferrowick::ui
