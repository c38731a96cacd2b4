#include "cli/console_window.h"

#include "text/time_text.h"
#include "ui/blog_kind.h"
#include "ui/defaults.h"

namespace ferrowick::cli {

using text::Text;
using ui::Table;

ConsoleWindow::ConsoleWindow() {
  // The defaults are ASCII, so their UTF-8 form is already Text.
  for (const auto& [name, value] : ui::kFieldDefaults) {
    fields_.emplace(std::string(name), Text(value));
  }
}

int ConsoleWindow::ChoiceIndex(std::string_view form_name) {
  std::lock_guard lock(mutex_);
  return form_name == ui::kChoiceBlogKind ? blog_kind_ : -1;
}

void ConsoleWindow::SetChoiceIndex(std::string_view form_name, int index) {
  std::lock_guard lock(mutex_);
  if (form_name == ui::kChoiceBlogKind && index >= 0 &&
      index < static_cast<int>(ui::kBlogKindCaptions.size())) {
    blog_kind_ = index;
  }
}

void ConsoleWindow::SetLineListener(LineListener listener) {
  std::lock_guard lock(log_mutex_);
  listener_ = std::move(listener);
}

void ConsoleWindow::SelectCategory(std::optional<Text> category) {
  std::lock_guard lock(mutex_);
  category_ = std::move(category);
}

Text ConsoleWindow::StatusText() {
  std::lock_guard lock(mutex_);
  return status_text_;
}

Text ConsoleWindow::FieldText(std::string_view form_name) {
  std::lock_guard lock(mutex_);
  auto it = fields_.find(form_name);
  return it == fields_.end() ? Text() : it->second;
}

void ConsoleWindow::SetFieldText(std::string_view form_name, const Text& text) {
  std::lock_guard lock(mutex_);
  fields_[std::string(form_name)] = text;
}

bool ConsoleWindow::IsChecked(std::string_view form_name) {
  std::lock_guard lock(mutex_);
  auto it = checked_.find(form_name);
  return it != checked_.end() && it->second;
}

void ConsoleWindow::SetChecked(std::string_view form_name, bool checked) {
  std::lock_guard lock(mutex_);
  checked_[std::string(form_name)] = checked;
}

std::optional<Text> ConsoleWindow::SelectedCategory() {
  std::lock_guard lock(mutex_);
  return category_;
}

void ConsoleWindow::AddCategory(const Text&) {}

void ConsoleWindow::ShowStatusLabel() {}

void ConsoleWindow::SetStatusText(const Text& caption) {
  std::lock_guard lock(mutex_);
  status_text_ = caption;
}

int ConsoleWindow::AppendRow(Table table) { return Store(table).AppendRow(); }

void ConsoleWindow::SetCell(Table table, int row, int column, const Text& text) {
  Store(table).SetCell(row, column, text);
}

Text ConsoleWindow::Cell(Table table, int row, int column) {
  return Store(table).Cell(row, column);
}

int ConsoleWindow::RowCount(Table table) { return Store(table).RowCount(); }

void ConsoleWindow::ScrollToRow(Table, int) {}

void ConsoleWindow::AppendLogText(const Text& text) {
  std::lock_guard lock(log_mutex_);
  log_ += text;
  if (listener_) listener_(text);
}

Text ConsoleWindow::LogText() {
  std::lock_guard lock(log_mutex_);
  return log_;
}

void ConsoleWindow::MessageBox(const Text& message, const Text& caption) {
  Text line = "[";
  line += text::TimeText({.style = text::TimeStyle::kDashes, .kind = text::TimeKind::kTime});
  line += "] " + caption + message + "\r\n";
  std::lock_guard lock(log_mutex_);
  if (listener_) listener_(line);
}

}  // namespace ferrowick::cli
