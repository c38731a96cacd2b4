// The Results table as the core keeps it: one Article per row. The shown
// fields are the row's cells (ID, 标题, 内容, 状态), which the views read as
// from any table store; the source address, the status code and the outcome
// are kept beside them in the same row, under the same lock, so a record is
// filled, read and cleared as one and a view never shows half of one.
#pragma once

#include <optional>

#include "ui/article.h"
#include "ui/table_store.h"

namespace ferrowick::ui {

class ResultsStore : public TableStore {
 public:
  // The shown columns.
  static constexpr int kIdColumn = 0;
  static constexpr int kTitleColumn = 1;
  static constexpr int kContentColumn = 2;
  static constexpr int kStatusColumn = 3;

  ResultsStore();

  // Fills every field of `row` with `article`; a row outside the table
  // changes nothing.
  void Fill(int row, const Article& article);
  // The record of `row`; nullopt for a row that does not exist. A row whose
  // cells were set one by one has an empty source address.
  std::optional<Article> At(int row) const;
  // Sets the row's post status, the 状态 cell.
  void SetPostStatus(int row, text::Text status);
};

}  // namespace ferrowick::ui
