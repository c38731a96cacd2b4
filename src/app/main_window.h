// The one main window: the left column (account login, thread settings, the
// three job buttons, the activity log) and the tab control with the
// collection, rule and read-first pages. Every control's objectName is its
// form name; places are fixed pixel rectangles relative to the container the
// layout names (on the tab pages: relative to the tab control itself).
#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <string_view>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace ferrowick::app {

inline constexpr std::string_view kCaption = "Ferrowick";

class MainWindow : public QWidget {
 public:
  // Builds every control with its text and default; the window is not shown.
  MainWindow();

  // The single-line edit box `form_name`; nullptr for another name.
  QLineEdit* Field(std::string_view form_name) const;
  // The button `form_name`; nullptr for another name.
  QPushButton* Button(std::string_view form_name) const;

  QPlainTextEdit* Log() const { return log_; }
  QLabel* StatusLabel() const { return status_; }
  QComboBox* Categories() const { return categories_; }
  QTreeWidget* Results() const { return results_; }
  QTreeWidget* Links() const { return links_; }
  QTabWidget* Tabs() const { return tabs_; }
  // 通用对话框1: the open-file dialog of the import button.
  QFileDialog* OpenFileDialog() const { return dialog_; }

 private:
  void BuildLeftColumn();
  void BuildTabs();
  void BuildRulePage(QWidget* page);

  std::map<std::string, QLineEdit*, std::less<>> fields_;
  std::map<std::string, QPushButton*, std::less<>> buttons_;
  QPlainTextEdit* log_ = nullptr;
  QLabel* status_ = nullptr;
  QComboBox* categories_ = nullptr;
  QTreeWidget* results_ = nullptr;
  QTreeWidget* links_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QFileDialog* dialog_ = nullptr;
};

}  // namespace ferrowick::app
