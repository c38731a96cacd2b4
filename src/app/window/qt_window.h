// The core's window interface over the real main window. Each call is one
// whole operation on the window's thread: from another thread it is carried
// there and waited for; on the window's thread it runs in place.
#pragma once

#include "app/window/main_window.h"
#include "ui/window.h"

namespace ferrowick::app {

class QtWindow : public ui::Window {
 public:
  // `window` must outlive this object.
  explicit QtWindow(MainWindow& window) : window_(window) {}

  ui::Text FieldText(std::string_view form_name) override;
  void SetFieldText(std::string_view form_name, const ui::Text& text) override;
  std::optional<ui::Text> SelectedCategory() override;
  void AddCategory(const ui::Text& item) override;
  void ShowStatusLabel() override;
  void SetStatusText(const ui::Text& caption) override;
  int AppendRow(ui::Table table) override;
  void SetCell(ui::Table table, int row, int column, const ui::Text& text) override;
  ui::Text Cell(ui::Table table, int row, int column) override;
  int RowCount(ui::Table table) override;
  void ScrollToRow(ui::Table table, int row) override;
  // A CR LF pair becomes one line break of the box (and LogText gives it back
  // as CR LF); every other byte goes in as it is.
  void AppendLogText(const ui::Text& text) override;
  // The box's text with every line break as CR LF, so that what an operator
  // typed into the box is part of it too.
  ui::Text LogText() override;
  // A task-modal box over the main window with one OK button.
  void MessageBox(const ui::Text& message, const ui::Text& caption) override;

 private:
  MainWindow& window_;
};

}  // namespace ferrowick::app
