// A Window held in memory, for tests and benchmarks that drive the core
// without Qt. Thread-safe: every call is one operation under one lock.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ui/window.h"

namespace ferrowick::ui {

class MemoryWindow : public Window {
 public:
  // Starts with the fields of the main window at their defaults.
  MemoryWindow();

  Text FieldText(std::string_view form_name) override;
  void SetFieldText(std::string_view form_name, const Text& text) override;
  std::optional<Text> SelectedCategory() override;
  void AddCategory(const Text& item) override;
  void ShowStatusLabel() override;
  void SetStatusText(const Text& caption) override;
  int AppendRow(Table table) override;
  void SetCell(Table table, int row, int column, const Text& text) override;
  Text Cell(Table table, int row, int column) override;
  int RowCount(Table table) override;
  void ScrollToRow(Table table, int row) override;
  void AppendLogText(const Text& text) override;
  Text LogText() override;
  void MessageBox(const Text& message, const Text& caption) override;

  // Test helpers.
  void SelectCategory(int index);  // -1: no selection
  std::vector<Text> Categories();
  bool StatusVisible();
  Text StatusText();
  std::vector<std::vector<Text>> Rows(Table table);
  // Empties both tables and the category list, as a newly opened window
  // starts; the program itself never clears them. Fields and log stay.
  void ClearTables();
  struct ShownMessage {
    Text message;
    Text caption;
  };
  std::vector<ShownMessage> Messages();
  // Called (outside the lock) each time MessageBox is shown.
  void OnMessageBox(std::function<void(const ShownMessage&)> handler);

 private:
  std::mutex mutex_;
  std::map<std::string, Text, std::less<>> fields_;
  std::vector<Text> categories_;
  int selected_ = -1;
  bool status_visible_ = false;
  Text status_text_;
  std::vector<std::vector<Text>> results_;
  std::vector<std::vector<Text>> links_;
  Text log_;
  std::vector<ShownMessage> messages_;
  std::function<void(const ShownMessage&)> on_message_;

  std::vector<std::vector<Text>>& TableRows(Table table);
};

}  // namespace ferrowick::ui
