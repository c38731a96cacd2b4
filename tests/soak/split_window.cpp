/*
 * Sends each window call to one of two in-memory windows: log text to one that lasts as long as
 * this object, the rest to one behind a shared pointer that can be swapped. Each forwarded call
 * takes its own copy of that pointer under the mutex and runs after the lock is released.
 */
#include "soak/split_window.h"

namespace ferrowick::soak {

SplitWindow::SplitWindow() : tables_(std::make_shared<ui::MemoryWindow>()) {}

void SplitWindow::FreshTables() {
  auto fresh = std::make_shared<ui::MemoryWindow>();
  std::lock_guard lock(mutex_);
  tables_ = std::move(fresh);
}

// The temporary pointer is gone on return, so the reference holds only until the next
// FreshTables().
ui::MemoryWindow& SplitWindow::tables() { return *Tables(); }

// The copy keeps the old window alive until the caller's statement ends, even when a swap comes in
// between.
std::shared_ptr<ui::MemoryWindow> SplitWindow::Tables() {
  std::lock_guard lock(mutex_);
  return tables_;
}

Text SplitWindow::FieldText(std::string_view form_name) { return Tables()->FieldText(form_name); }
void SplitWindow::SetFieldText(std::string_view form_name, const Text& text) {
  Tables()->SetFieldText(form_name, text);
}
std::optional<Text> SplitWindow::SelectedCategory() { return Tables()->SelectedCategory(); }
void SplitWindow::AddCategory(const Text& item) { Tables()->AddCategory(item); }
void SplitWindow::ShowStatusLabel() { Tables()->ShowStatusLabel(); }
void SplitWindow::SetStatusText(const Text& caption) { Tables()->SetStatusText(caption); }
int SplitWindow::AppendRow(ui::Table table) { return Tables()->AppendRow(table); }
void SplitWindow::SetCell(ui::Table table, int row, int column, const Text& text) {
  Tables()->SetCell(table, row, column, text);
}
Text SplitWindow::Cell(ui::Table table, int row, int column) {
  return Tables()->Cell(table, row, column);
}
int SplitWindow::RowCount(ui::Table table) { return Tables()->RowCount(table); }
void SplitWindow::ScrollToRow(ui::Table table, int row) { Tables()->ScrollToRow(table, row); }
void SplitWindow::AppendLogText(const Text& text) { log_.AppendLogText(text); }
Text SplitWindow::LogText() { return log_.LogText(); }
void SplitWindow::MessageBox(const Text& message, const Text& caption) {
  Tables()->MessageBox(message, caption);
}

}  // namespace ferrowick::soak
