// A Window held in memory, for tests, benchmarks and fuzz targets that drive
// the core without Qt. Thread-safe: every call is one operation under one lock;
// the two tables are table stores with locks of their own, as in the Qt window.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ui/table_store.h"
#include "ui/window.h"

namespace ferrowick::testing {

class MemoryWindow : public ui::Window {
 public:
  // Starts with the fields of the main window at their defaults.
  MemoryWindow();

  text::Text FieldText(std::string_view form_name) override;
  void SetFieldText(std::string_view form_name, const text::Text& text) override;
  bool IsChecked(std::string_view form_name) override;
  void SetChecked(std::string_view form_name, bool checked) override;
  // The blog kind box 博客类型 starts at its first item, as in the window.
  int ChoiceIndex(std::string_view form_name) override;
  void SetChoiceIndex(std::string_view form_name, int index) override;
  std::optional<text::Text> SelectedCategory() override;
  void AddCategory(const text::Text& item) override;
  void ShowStatusLabel() override;
  void SetStatusText(const text::Text& caption) override;
  int AppendRow(ui::Table table) override;
  void SetCell(ui::Table table, int row, int column, const text::Text& text) override;
  text::Text Cell(ui::Table table, int row, int column) override;
  int RowCount(ui::Table table) override;
  void ScrollToRow(ui::Table table, int row) override;
  void AppendLogText(const text::Text& text) override;
  text::Text LogText() override;
  void MessageBox(const text::Text& message, const text::Text& caption) override;
  // Recorded, in order; see Progress().
  void SetProgress(int done, int total) override;

  // Test helpers.
  void SelectCategory(int index);  // -1: no selection
  std::vector<text::Text> Categories();
  bool StatusVisible();
  text::Text StatusText();
  std::vector<std::vector<text::Text>> Rows(ui::Table table);
  // Empties both tables and the category list, as a newly opened window
  // starts; the program itself never clears them. Fields and log stay.
  void ClearTables();
  struct ShownMessage {
    text::Text message;
    text::Text caption;
  };
  std::vector<ShownMessage> Messages();
  // Every SetProgress call so far as (done, total).
  std::vector<std::pair<int, int>> Progress();
  // Called (outside the lock) each time MessageBox is shown.
  void OnMessageBox(std::function<void(const ShownMessage&)> handler);

 private:
  std::mutex mutex_;
  std::map<std::string, text::Text, std::less<>> fields_;
  std::map<std::string, bool, std::less<>> checked_;
  struct Choice {
    int items;
    int selected;
  };
  std::map<std::string, Choice, std::less<>> choices_;
  std::vector<text::Text> categories_;
  int selected_ = -1;
  bool status_visible_ = false;
  text::Text status_text_;
  ui::TableStore results_{4};
  ui::TableStore links_{2};
  text::Text log_;
  std::vector<ShownMessage> messages_;
  std::vector<std::pair<int, int>> progress_;
  std::function<void(const ShownMessage&)> on_message_;

  ui::TableStore& Store(ui::Table table) {
    return table == ui::Table::kResults ? results_ : links_;
  }
};

}  // namespace ferrowick::testing
