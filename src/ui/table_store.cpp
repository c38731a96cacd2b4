/*
 * Holds each row as a vector of fields_ texts, of which the first columns_ are the shown cells. A
 * call that changes rows does so and notes the change under mutex_, then calls the listener after
 * unlocking, so the listener may call back into the store. pending_ limits this to one call per
 * batch: after the first change further ones are only recorded, until TakeChanges hands the record
 * over and clears the flag.
 */
#include "ui/table_store.h"

#include <algorithm>
#include <utility>

namespace ferrowick::ui {

TableStore::TableStore(int columns, int kept_fields)
    : columns_(columns), fields_(columns + kept_fields) {}

bool TableStore::NoteChange(int row) {
  changes_.rows = static_cast<int>(rows_.size());
  if (row >= 0) {
    // Setting row 5 and then row 2 gives the range 2 to 5. The start needs its own test for -1,
    // since std::min would keep -1 for good; std::max has no such trouble.
    changes_.first_changed = changes_.first_changed < 0 ? row : std::min(changes_.first_changed, row);
    changes_.last_changed = std::max(changes_.last_changed, row);
  }
  const bool due = !pending_;
  pending_ = true;
  return due;
}

int TableStore::AppendRow() {
  bool due = false;
  int row = 0;
  {
    std::lock_guard lock(mutex_);
    rows_.emplace_back(static_cast<std::size_t>(fields_));
    row = static_cast<int>(rows_.size()) - 1;
    // An append counts only in the number of rows; -1 keeps it out of the range of changed rows.
    due = NoteChange(-1);
  }
  Notify(due);
  return row;
}

void TableStore::SetCell(int row, int column, text::Text text) {
  bool due = false;
  {
    std::lock_guard lock(mutex_);
    // A rejected call returns before NoteChange, so it neither enters the record nor wakes the
    // listener.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    // The limit is columns_, not fields_, which keeps the kept fields out of reach of SetCell.
    if (column < 0 || column >= columns_) return;
    rows_[row][column] = std::move(text);
    due = NoteChange(row);
  }
  Notify(due);
}

text::Text TableStore::Cell(int row, int column) const {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  if (column < 0 || column >= columns_) return {};
  return rows_[row][column];
}

text::Text TableStore::CellPrefix(int row, int column, std::size_t max_bytes) const {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  if (column < 0 || column >= columns_) return {};
  const text::Text& cell = rows_[row][column];
  // The copy is made while the lock is held, because `cell` refers into rows_. The limit counts
  // bytes, not characters.
  return cell.substr(0, std::min(max_bytes, cell.size()));
}

int TableStore::RowCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

std::vector<std::vector<text::Text>> TableStore::Rows() const {
  std::lock_guard lock(mutex_);
  // Without kept fields a row is exactly its shown cells and can be copied whole; otherwise each
  // row is cut to its first columns_ texts.
  if (fields_ == columns_) return rows_;
  std::vector<std::vector<text::Text>> shown;
  shown.reserve(rows_.size());
  for (const std::vector<text::Text>& row : rows_) {
    shown.emplace_back(row.begin(), row.begin() + columns_);
  }
  return shown;
}

std::vector<text::Text> TableStore::Fields(int row) const {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  return rows_[row];
}

void TableStore::SetFields(int row, std::vector<text::Text> fields) {
  bool due = false;
  {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    // Surplus fields are dropped and fields not given keep their text: with 6 fields per row, a
    // vector of 4 sets 0 to 3 and leaves 4 and 5.
    const std::size_t count = std::min(fields.size(), static_cast<std::size_t>(fields_));
    for (std::size_t i = 0; i < count; ++i) rows_[row][i] = std::move(fields[i]);
    due = NoteChange(row);
  }
  Notify(due);
}

void TableStore::Clear() {
  bool due = false;
  {
    std::lock_guard lock(mutex_);
    // Swapped with an empty one, so the storage goes back at once.
    std::vector<std::vector<text::Text>>().swap(rows_);
    // The range noted so far names rows that are gone, so the record starts over. This must come
    // before NoteChange, which fills in the row count and pending_.
    changes_ = {.cleared = true};
    due = NoteChange(-1);
  }
  Notify(due);
}

TableStore::Changes TableStore::TakeChanges() {
  std::lock_guard lock(mutex_);
  Changes taken = changes_;
  taken.rows = static_cast<int>(rows_.size());
  changes_ = {.rows = taken.rows};
  // Cleared under the same lock as the copy, so a change is either in `taken` or calls the
  // listener again.
  pending_ = false;
  return taken;
}

void TableStore::SetChangeListener(std::function<void()> listener) {
  // Changes already pending do not call the new listener.
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

}  // namespace ferrowick::ui
