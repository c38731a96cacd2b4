// The window of the headless program: the same fields, check boxes, category
// box, status label and tables the main window has, held in memory, and an
// activity log whose every line goes on at once to a listener (the console
// printer) as well as into the log text that the run-log file receives.
// Thread-safe: every call is one operation under one lock; the tables are
// table stores with locks of their own, as in the Qt window.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "ui/table_store.h"
#include "ui/window.h"

namespace ferrowick::cli {

class ConsoleWindow : public ui::Window {
 public:
  // Called with each log line as it is appended ("[hh:mm:ss] message\r\n",
  // Text), one call at a time and in the order the lines enter the log.
  using LineListener = std::function<void(const text::Text& line)>;

  // Starts with the fields of the main window at their defaults, nothing
  // ticked, no category and empty tables.
  ConsoleWindow();

  // Set before other threads use the window.
  void SetLineListener(LineListener listener);
  // The category the posting reads as 组合框1's selection; nullopt: none
  // selected, which the posting sends as "0". The login's category ids are
  // still appended to the list, as in the window, and change nothing here.
  void SelectCategory(std::optional<text::Text> category);
  text::Text StatusText();

  text::Text FieldText(std::string_view form_name) override;
  void SetFieldText(std::string_view form_name, const text::Text& text) override;
  bool IsChecked(std::string_view form_name) override;
  void SetChecked(std::string_view form_name, bool checked) override;
  // The blog kind the run posts to (ui::kChoiceBlogKind); emlog 6 unless set.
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
  // No one is there to dismiss a box: the message goes to the listener as a
  // log line of its own (not into the log text), and the call returns.
  void MessageBox(const text::Text& message, const text::Text& caption) override;

 private:
  ui::TableStore& Store(ui::Table table) {
    return table == ui::Table::kResults ? results_ : links_;
  }

  std::mutex mutex_;
  std::map<std::string, text::Text, std::less<>> fields_;
  std::map<std::string, bool, std::less<>> checked_;
  int blog_kind_ = 0;
  std::optional<text::Text> category_;
  text::Text status_text_;
  // Held while a line is appended and handed on, so lines reach the listener
  // in log order.
  std::mutex log_mutex_;
  text::Text log_;
  LineListener listener_;
  ui::TableStore results_{4};
  ui::TableStore links_{2};
};

}  // namespace ferrowick::cli
