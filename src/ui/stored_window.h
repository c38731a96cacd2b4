// A Window held in memory: the main window's fields (at their defaults),
// check boxes, the blog kind box, category list, status label, the two tables and the activity
// log, with no one to show them to. The program without a window and the
// tests that drive the core without Qt each build on it and add what they
// do with the log and the message box. Thread-safe: every call is one
// operation under one lock; the tables are table stores with locks of their
// own, as in the Qt window.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/results_store.h"
#include "ui/table_store.h"
#include "ui/window.h"

namespace ferrowick::ui {

class StoredWindow : public Window {
 public:
  // Starts with the fields of the main window at their defaults, nothing
  // ticked, no category and empty tables.
  StoredWindow();

  text::Text FieldText(std::string_view form_name) override;
  void SetFieldText(std::string_view form_name, const text::Text& text) override;
  bool IsChecked(std::string_view form_name) override;
  void SetChecked(std::string_view form_name, bool checked) override;
  // The blog kind box 博客类型 starts at its first item, as in the window. A
  // choice it was not made with (a rule's) shows -1 until a place is set.
  int ChoiceIndex(std::string_view form_name) override;
  void SetChoiceIndex(std::string_view form_name, int index) override;
  std::optional<text::Text> SelectedCategory() override;
  void AddCategory(const text::Text& item) override;
  bool SelectListedCategory(const text::Text& item) override;
  void ShowStatusLabel() override;
  void SetStatusText(const text::Text& caption) override;
  int AppendRow(Table table) override;
  void SetCell(Table table, int row, int column, const text::Text& text) override;
  text::Text Cell(Table table, int row, int column) override;
  int RowCount(Table table) override;
  void ScrollToRow(Table table, int row) override;
  void SetArticle(int row, const Article& article) override;
  std::optional<Article> ArticleAt(int row) override;
  void SetPostStatus(int row, const text::Text& status) override;
  // Adds `text` to the log text and hands it to LogAppended, under one lock,
  // so that the lines reach LogAppended in log order.
  void AppendLogText(const text::Text& text) override;
  text::Text LogText() override;

  // Selects item `index` of the category list; -1 (or an index past the
  // list): none selected.
  void SelectCategory(int index);
  // Selects `item`, appending it to the list first when it is not listed.
  void SelectCategoryText(const text::Text& item);
  std::vector<text::Text> Categories();
  bool StatusVisible();
  text::Text StatusText();
  std::vector<std::vector<text::Text>> Rows(Table table);
  // Empties both tables and the category list, as a newly opened window
  // starts. Fields and log stay.
  void ClearTables();

 protected:
  // Called with each appended log text, in order, under the log's lock.
  virtual void LogAppended(const text::Text&) {}

 private:
  TableStore& Store(Table table) { return table == Table::kResults ? results_ : links_; }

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
  std::mutex log_mutex_;
  text::Text log_;
  ResultsStore results_;
  TableStore links_{2};
};

}  // namespace ferrowick::ui
