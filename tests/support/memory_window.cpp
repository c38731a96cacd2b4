#include "support/memory_window.h"

#include "ui/defaults.h"

namespace ferrowick::testing {

using text::Text;
using ui::Table;

MemoryWindow::MemoryWindow() {
  // The defaults are ASCII, so their UTF-8 form is already Text.
  for (const auto& [name, value] : ui::kFieldDefaults) {
    fields_.emplace(std::string(name), Text(value));
  }
}

Text MemoryWindow::FieldText(std::string_view form_name) {
  std::lock_guard lock(mutex_);
  auto it = fields_.find(form_name);
  return it == fields_.end() ? Text() : it->second;
}

void MemoryWindow::SetFieldText(std::string_view form_name, const Text& text) {
  std::lock_guard lock(mutex_);
  fields_[std::string(form_name)] = text;
}

std::optional<Text> MemoryWindow::SelectedCategory() {
  std::lock_guard lock(mutex_);
  if (selected_ < 0 || selected_ >= static_cast<int>(categories_.size())) return std::nullopt;
  return categories_[selected_];
}

void MemoryWindow::AddCategory(const Text& item) {
  std::lock_guard lock(mutex_);
  categories_.push_back(item);
}

void MemoryWindow::ShowStatusLabel() {
  std::lock_guard lock(mutex_);
  status_visible_ = true;
}

void MemoryWindow::SetStatusText(const Text& caption) {
  std::lock_guard lock(mutex_);
  status_text_ = caption;
}

std::vector<std::vector<Text>>& MemoryWindow::TableRows(Table table) {
  return table == Table::kResults ? results_ : links_;
}

void MemoryWindow::ClearTables() {
  std::lock_guard lock(mutex_);
  // Swapped with empty ones, so their storage goes back at once.
  std::vector<std::vector<Text>>().swap(results_);
  std::vector<std::vector<Text>>().swap(links_);
  std::vector<Text>().swap(categories_);
  selected_ = -1;
}

int MemoryWindow::AppendRow(Table table) {
  std::lock_guard lock(mutex_);
  auto& rows = TableRows(table);
  rows.emplace_back(table == Table::kResults ? 3 : 2);
  return static_cast<int>(rows.size()) - 1;
}

void MemoryWindow::SetCell(Table table, int row, int column, const Text& text) {
  std::lock_guard lock(mutex_);
  auto& rows = TableRows(table);
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  if (column < 0 || column >= static_cast<int>(rows[row].size())) return;
  rows[row][column] = text;
}

Text MemoryWindow::Cell(Table table, int row, int column) {
  std::lock_guard lock(mutex_);
  auto& rows = TableRows(table);
  if (row < 0 || row >= static_cast<int>(rows.size())) return {};
  if (column < 0 || column >= static_cast<int>(rows[row].size())) return {};
  return rows[row][column];
}

int MemoryWindow::RowCount(Table table) {
  std::lock_guard lock(mutex_);
  return static_cast<int>(TableRows(table).size());
}

void MemoryWindow::ScrollToRow(Table, int) {}

void MemoryWindow::AppendLogText(const Text& text) {
  std::lock_guard lock(mutex_);
  log_ += text;
}

Text MemoryWindow::LogText() {
  std::lock_guard lock(mutex_);
  return log_;
}

void MemoryWindow::MessageBox(const Text& message, const Text& caption) {
  std::function<void(const ShownMessage&)> handler;
  ShownMessage shown{message, caption};
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(shown);
    handler = on_message_;
  }
  if (handler) handler(shown);
}

void MemoryWindow::SelectCategory(int index) {
  std::lock_guard lock(mutex_);
  selected_ = index;
}

std::vector<Text> MemoryWindow::Categories() {
  std::lock_guard lock(mutex_);
  return categories_;
}

bool MemoryWindow::StatusVisible() {
  std::lock_guard lock(mutex_);
  return status_visible_;
}

Text MemoryWindow::StatusText() {
  std::lock_guard lock(mutex_);
  return status_text_;
}

std::vector<std::vector<Text>> MemoryWindow::Rows(Table table) {
  std::lock_guard lock(mutex_);
  return TableRows(table);
}

std::vector<MemoryWindow::ShownMessage> MemoryWindow::Messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

void MemoryWindow::OnMessageBox(std::function<void(const ShownMessage&)> handler) {
  std::lock_guard lock(mutex_);
  on_message_ = std::move(handler);
}

}  // namespace ferrowick::testing
