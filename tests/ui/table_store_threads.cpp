// The table store with threads appending, setting and reading at once; its
// own binary, labelled for the ThreadSanitizer run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ui/table_store.h"

namespace ferrowick::ui {
namespace {

using text::Text;

// Writers append rows and fill them while a reader reads every row it sees
// and a view takes the changes; every row ends whole, every row number once,
// and the views' batches together cover every row.
TEST(TableStore, ThreadsAppendSetAndReadAtOnce) {
  constexpr int kWriters = 4;
  constexpr int kRowsEach = 2000;
  TableStore store(3);
  std::atomic<int> batches_due = 0;
  store.SetChangeListener([&] { ++batches_due; });
  std::atomic<int> writers_done = 0;

  std::vector<std::thread> threads;
  std::vector<std::vector<int>> rows_of(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < kRowsEach; ++i) {
        const int row = store.AppendRow();
        rows_of[w].push_back(row);
        store.SetCell(row, 0, std::to_string(row));
        store.SetCell(row, 1, "writer " + std::to_string(w));
        store.SetCell(row, 2, std::string(100 + i % 50, 'a' + w));
      }
      ++writers_done;
    });
  }
  std::atomic<int> bad_reads = 0;
  threads.emplace_back([&] {  // a reader, as the posting reads
    while (writers_done < kWriters) {
      const int rows = store.RowCount();
      for (int row = rows - 1; row >= 0 && row > rows - 50; --row) {
        const Text id = store.Cell(row, 0);
        if (!id.empty() && id != std::to_string(row)) ++bad_reads;
        const Text content = store.Cell(row, 2);
        if (!content.empty() && content.find_first_not_of(content[0]) != std::string::npos) ++bad_reads;
      }
    }
  });
  int shown_rows = 0;
  int changed_up_to = -1;
  bool rows_went_back = false;
  threads.emplace_back([&] {  // a view, taking the changes in batches
    while (writers_done < kWriters) {
      const TableStore::Changes changes = store.TakeChanges();
      rows_went_back = rows_went_back || changes.rows < shown_rows;
      shown_rows = changes.rows;
      changed_up_to = std::max(changed_up_to, changes.last_changed);
      std::this_thread::yield();
    }
  });
  for (auto& thread : threads) thread.join();
  const TableStore::Changes last = store.TakeChanges();
  changed_up_to = std::max(changed_up_to, last.last_changed);

  EXPECT_EQ(bad_reads, 0);
  EXPECT_FALSE(rows_went_back);
  EXPECT_EQ(last.rows, kWriters * kRowsEach);
  EXPECT_EQ(changed_up_to, kWriters * kRowsEach - 1);
  EXPECT_GE(batches_due, 1);
  std::vector<int> owner(kWriters * kRowsEach, -1);
  for (int w = 0; w < kWriters; ++w) {
    for (int row : rows_of[w]) {
      ASSERT_EQ(owner[row], -1) << "row " << row << " given twice";
      owner[row] = w;
    }
  }
  const std::vector<std::vector<Text>> rows = store.Rows();
  ASSERT_EQ(rows.size(), owner.size());
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rows[row][0], std::to_string(row));
    EXPECT_EQ(rows[row][1], "writer " + std::to_string(owner[row]));
    EXPECT_EQ(rows[row][2][0], 'a' + owner[row]);
  }
}

}  // namespace
}  // namespace ferrowick::ui
