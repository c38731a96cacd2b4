#include "support/memory_window.h"

#include "ui/blog_kind.h"
#include "ui/defaults.h"

namespace ferrowick::testing {

using text::Text;
using ui::Table;

MemoryWindow::MemoryWindow() {
  // The defaults are ASCII, so their UTF-8 form is already Text.
  for (const auto& [name, value] : ui::kFieldDefaults) {
    fields_.emplace(std::string(name), Text(value));
  }
  choices_.emplace(std::string(ui::kChoiceBlogKind),
                   Choice{static_cast<int>(ui::kBlogKindCaptions.size()), 0});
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

bool MemoryWindow::IsChecked(std::string_view form_name) {
  std::lock_guard lock(mutex_);
  auto it = checked_.find(form_name);
  return it != checked_.end() && it->second;
}

void MemoryWindow::SetChecked(std::string_view form_name, bool checked) {
  std::lock_guard lock(mutex_);
  checked_[std::string(form_name)] = checked;
}

int MemoryWindow::ChoiceIndex(std::string_view form_name) {
  std::lock_guard lock(mutex_);
  auto it = choices_.find(form_name);
  return it == choices_.end() ? -1 : it->second.selected;
}

void MemoryWindow::SetChoiceIndex(std::string_view form_name, int index) {
  std::lock_guard lock(mutex_);
  auto it = choices_.find(form_name);
  if (it != choices_.end() && index >= 0 && index < it->second.items) it->second.selected = index;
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

void MemoryWindow::ClearTables() {
  results_.Clear();
  links_.Clear();
  std::lock_guard lock(mutex_);
  std::vector<Text>().swap(categories_);
  selected_ = -1;
}

int MemoryWindow::AppendRow(Table table) { return Store(table).AppendRow(); }

void MemoryWindow::SetCell(Table table, int row, int column, const Text& text) {
  Store(table).SetCell(row, column, text);
}

Text MemoryWindow::Cell(Table table, int row, int column) {
  return Store(table).Cell(row, column);
}

int MemoryWindow::RowCount(Table table) { return Store(table).RowCount(); }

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

std::vector<std::vector<Text>> MemoryWindow::Rows(Table table) { return Store(table).Rows(); }

std::vector<MemoryWindow::ShownMessage> MemoryWindow::Messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

void MemoryWindow::SetProgress(int done, int total) {
  std::lock_guard lock(mutex_);
  progress_.emplace_back(done, total);
}

std::vector<std::pair<int, int>> MemoryWindow::Progress() {
  std::lock_guard lock(mutex_);
  return progress_;
}

void MemoryWindow::OnMessageBox(std::function<void(const ShownMessage&)> handler) {
  std::lock_guard lock(mutex_);
  on_message_ = std::move(handler);
}

}  // namespace ferrowick::testing
