// A window for long runs: the activity log lives in one in-memory window for
// the whole run, while the fields, category list and tables live in another
// that can be replaced between runs, as if the tables of a fresh window took
// over. The tables are never cleared by the program itself, so without the
// swap each scrape would fetch every link of every earlier run again.
#pragma once

#include <memory>
#include <mutex>

#include "text/text.h"
#include "ui/memory_window.h"

namespace ferrowick::soak {

using text::Text;

class SplitWindow : public ui::Window {
 public:
  SplitWindow();

  // Replaces the fields, categories and tables with a fresh in-memory window
  // at its defaults. Only while no routine uses the window.
  void FreshTables();
  // The current window behind the fields and tables.
  ui::MemoryWindow& tables();

  Text FieldText(std::string_view form_name) override;
  void SetFieldText(std::string_view form_name, const Text& text) override;
  std::optional<Text> SelectedCategory() override;
  void AddCategory(const Text& item) override;
  void ShowStatusLabel() override;
  void SetStatusText(const Text& caption) override;
  int AppendRow(ui::Table table) override;
  void SetCell(ui::Table table, int row, int column, const Text& text) override;
  Text Cell(ui::Table table, int row, int column) override;
  int RowCount(ui::Table table) override;
  void ScrollToRow(ui::Table table, int row) override;
  void AppendLogText(const Text& text) override;
  Text LogText() override;
  void MessageBox(const Text& message, const Text& caption) override;

 private:
  ui::MemoryWindow log_;
  std::mutex mutex_;  // guards the pointer, not the window behind it
  std::shared_ptr<ui::MemoryWindow> tables_;

  std::shared_ptr<ui::MemoryWindow> Tables();
};

}  // namespace ferrowick::soak
