/*
 * Keeps a window's state in plain containers: maps looked up by form name for fields, ticks and
 * choices, and a vector plus an index for the category list. Calls on these and on the status
 * label hold mutex_, while the log has log_mutex_, so a slow LogAppended holds up log calls but
 * not field reads. Table calls go straight to results_ or links_, which lock for themselves, and
 * are made with neither of this class's locks held.
 */
#include "ui/stored_window.h"

#include <algorithm>
#include <climits>

#include "ui/blog_kind.h"
#include "ui/defaults.h"

namespace ferrowick::ui {

using text::Text;

StoredWindow::StoredWindow() {
  // The defaults are ASCII, so their UTF-8 form is already Text.
  for (const auto& [name, value] : kFieldDefaults) {
    fields_.emplace(std::string(name), Text(value));
  }
  // The item count comes from the caption list, so SetChoiceIndex later refuses a place that has
  // no caption.
  choices_.emplace(std::string(kChoiceBlogKind),
                   Choice{static_cast<int>(kBlogKindCaptions.size()), 0});
}

Text StoredWindow::FieldText(std::string_view form_name) {
  std::lock_guard lock(mutex_);
  // The map compares with std::less<>, so the view is looked up without building a string, and an
  // unknown name adds no entry.
  auto it = fields_.find(form_name);
  return it == fields_.end() ? Text() : it->second;
}

void StoredWindow::SetFieldText(std::string_view form_name, const Text& text) {
  std::lock_guard lock(mutex_);
  fields_[std::string(form_name)] = text;
}

bool StoredWindow::IsChecked(std::string_view form_name) {
  std::lock_guard lock(mutex_);
  auto it = checked_.find(form_name);
  return it != checked_.end() && it->second;
}

void StoredWindow::SetChecked(std::string_view form_name, bool checked) {
  std::lock_guard lock(mutex_);
  checked_[std::string(form_name)] = checked;
}

int StoredWindow::ChoiceIndex(std::string_view form_name) {
  std::lock_guard lock(mutex_);
  auto it = choices_.find(form_name);
  return it == choices_.end() ? -1 : it->second.selected;
}

void StoredWindow::SetChoiceIndex(std::string_view form_name, int index) {
  std::lock_guard lock(mutex_);
  // A negative index is dropped before the lookup, so a choice once set cannot go back to -1.
  if (index < 0) return;
  auto it = choices_.find(form_name);
  if (it == choices_.end()) {
    // A choice this window was not told of (a rule's, which the rules table
    // owns) holds whatever place it is given.
    choices_.emplace(std::string(form_name), Choice{INT_MAX, index});
  } else if (index < it->second.items) {
    // With 3 items, index 2 is taken and index 3 leaves the selection as it was.
    it->second.selected = index;
  }
}

std::optional<Text> StoredWindow::SelectedCategory() {
  std::lock_guard lock(mutex_);
  // SelectCategory stores its index unchecked, so the range is tested here, at each read. With two
  // categories and selected_ at 2 this gives nullopt; once a third is added, the same index names
  // it.
  if (selected_ < 0 || selected_ >= static_cast<int>(categories_.size())) return std::nullopt;
  return categories_[selected_];
}

void StoredWindow::AddCategory(const Text& item) {
  std::lock_guard lock(mutex_);
  categories_.push_back(item);
}

bool StoredWindow::SelectListedCategory(const Text& item) {
  std::lock_guard lock(mutex_);
  auto it = std::find(categories_.begin(), categories_.end(), item);
  if (it == categories_.end()) return false;
  // When the list holds the same text twice, the first one is selected.
  selected_ = static_cast<int>(it - categories_.begin());
  return true;
}

void StoredWindow::SelectCategory(int index) {
  std::lock_guard lock(mutex_);
  selected_ = index;
}

void StoredWindow::SelectCategoryText(const Text& item) {
  std::lock_guard lock(mutex_);
  auto it = std::find(categories_.begin(), categories_.end(), item);
  // The iterator must be the one insert returns: growth may move the items, and the index below is
  // computed from it. Adding "c" to {"a", "b"} selects 2.
  if (it == categories_.end()) it = categories_.insert(categories_.end(), item);
  selected_ = static_cast<int>(it - categories_.begin());
}

std::vector<Text> StoredWindow::Categories() {
  std::lock_guard lock(mutex_);
  return categories_;
}

void StoredWindow::ShowStatusLabel() {
  std::lock_guard lock(mutex_);
  status_visible_ = true;
}

void StoredWindow::SetStatusText(const Text& caption) {
  std::lock_guard lock(mutex_);
  status_text_ = caption;
}

bool StoredWindow::StatusVisible() {
  std::lock_guard lock(mutex_);
  return status_visible_;
}

Text StoredWindow::StatusText() {
  std::lock_guard lock(mutex_);
  return status_text_;
}

int StoredWindow::AppendRow(Table table) { return Store(table).AppendRow(); }

void StoredWindow::SetCell(Table table, int row, int column, const Text& text) {
  Store(table).SetCell(row, column, text);
}

Text StoredWindow::Cell(Table table, int row, int column) {
  return Store(table).Cell(row, column);
}

int StoredWindow::RowCount(Table table) { return Store(table).RowCount(); }

// There is no view to scroll, so the row is ignored.
void StoredWindow::ScrollToRow(Table, int) {}

void StoredWindow::SetArticle(int row, const Article& article) { results_.Fill(row, article); }

std::optional<Article> StoredWindow::ArticleAt(int row) { return results_.At(row); }

void StoredWindow::SetPostStatus(int row, const Text& status) {
  results_.SetPostStatus(row, status);
}

std::vector<std::vector<Text>> StoredWindow::Rows(Table table) { return Store(table).Rows(); }

void StoredWindow::ClearTables() {
  // The stores and the category list are emptied under separate locks, so another thread may see
  // empty tables while the categories are still listed.
  results_.Clear();
  links_.Clear();
  std::lock_guard lock(mutex_);
  std::vector<Text>().swap(categories_);
  // Without this reset the old index would select an item as soon as enough new categories were
  // added.
  selected_ = -1;
}

void StoredWindow::AppendLogText(const Text& text) {
  std::lock_guard lock(log_mutex_);
  log_ += text;
  // log_mutex_ is still held and is not recursive, so an override must not call AppendLogText or
  // LogText.
  LogAppended(text);
}

Text StoredWindow::LogText() {
  std::lock_guard lock(log_mutex_);
  return log_;
}

}  // namespace ferrowick::ui
