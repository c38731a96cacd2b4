// The one main window: the left column (account login, thread settings, the
// three job buttons, the activity log) and the tab control with the
// collection, rule and read-first pages. Every control's objectName is its
// form name; places are fixed pixel rectangles relative to the container the
// layout names (on the tab pages: relative to the tab control itself). The
// two report views show the window's tables, held in table stores that the
// core fills from any thread (see TableFeed).
#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <string_view>

#include "app/task_page.h"
#include "ui/results_store.h"
#include "ui/window.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace ferrowick::app {

class TableFeed;

inline constexpr std::string_view kCaption = "Ferrowick";

// The right-click menu entries of the report views.
inline constexpr std::string_view kClearList = "清空列表";
inline constexpr std::string_view kForgetPosts = "清除发布记录";

class MainWindow : public QWidget {
 public:
  // Builds every control with its text and default; the window is not shown.
  MainWindow();

  // The single-line edit box `form_name`; nullptr for another name.
  QLineEdit* Field(std::string_view form_name) const;
  // The button `form_name`; nullptr for another name.
  QPushButton* Button(std::string_view form_name) const;
  // The check box `form_name`; nullptr for another name.
  QCheckBox* CheckBox(std::string_view form_name) const;
  // Every check box by form name.
  const std::map<std::string, QCheckBox*, std::less<>>& CheckBoxes() const { return checks_; }

  // The choice box `form_name` (博客类型); nullptr for another name.
  QComboBox* Choice(std::string_view form_name) const;
  // Every choice box by form name (组合框1 is not one: see Categories).
  const std::map<std::string, QComboBox*, std::less<>>& Choices() const { return choices_; }

  QPlainTextEdit* Log() const { return log_; }
  // 进度条: a job's progress, in the strip below the log and the tabs; hidden
  // while no job runs.
  QProgressBar* Progress() const { return progress_; }
  QLabel* StatusLabel() const { return status_; }
  QComboBox* Categories() const { return categories_; }
  QTreeView* Results() const { return results_; }
  QTreeView* Links() const { return links_; }
  // The right-click menu entry `caption` (kClearList, kForgetPosts) of the
  // view of `table`; nullptr when that view has none.
  QAction* MenuAction(ui::Table table, std::string_view caption) const;
  // The store and view feed of `table`.
  TableFeed* Feed(ui::Table table) const {
    return table == ui::Table::kResults ? results_feed_ : links_feed_;
  }
  // The Results view's store, the article records.
  ui::ResultsStore& ResultsRecords() const { return *results_store_; }
  // Every edit box by form name.
  const std::map<std::string, QLineEdit*, std::less<>>& Fields() const { return fields_; }
  // The several-lines edit box `form_name` (a rule's on an extra page);
  // nullptr for another name.
  QPlainTextEdit* TextBox(std::string_view form_name) const;
  // Every several-lines edit box by form name.
  const std::map<std::string, QPlainTextEdit*, std::less<>>& TextBoxes() const { return texts_; }
  QTabWidget* Tabs() const { return tabs_; }
  // 通用对话框1: the open-file dialog of the import button.
  QFileDialog* OpenFileDialog() const { return dialog_; }
  // 标签_运行目录 on the read-first page: where the program keeps its files.
  QLabel* RunDirectoryLabel() const { return run_directory_label_; }
  void ShowRunDirectory(const QString& folder);
  // The 任务 page's task box, name field and rule file field.
  const TaskPage& Tasks() const { return task_page_; }

 private:
  void BuildLeftColumn();
  void BuildTabs();
  void BuildRulePage(QWidget* page);
  void BuildOptions();
  void BuildMenus();

  std::map<std::string, QLineEdit*, std::less<>> fields_;
  std::map<std::string, QPushButton*, std::less<>> buttons_;
  std::map<std::string, QCheckBox*, std::less<>> checks_;
  std::map<std::string, QComboBox*, std::less<>> choices_;
  std::map<std::string, QPlainTextEdit*, std::less<>> texts_;
  QPlainTextEdit* log_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QComboBox* categories_ = nullptr;
  QTreeView* results_ = nullptr;
  QTreeView* links_ = nullptr;
  TableFeed* results_feed_ = nullptr;
  TableFeed* links_feed_ = nullptr;
  ui::ResultsStore* results_store_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QFileDialog* dialog_ = nullptr;
  QAction* clear_results_ = nullptr;
  QAction* clear_links_ = nullptr;
  QAction* forget_posts_ = nullptr;
  QLabel* run_directory_label_ = nullptr;
  TaskPage task_page_;
};

}  // namespace ferrowick::app
