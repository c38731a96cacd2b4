// The core's window interface over the real main window. Each call is one
// whole operation. The tables are table stores that any thread appends to,
// sets and reads in place, never waiting for the window's thread; the views
// hear of the changes in batches (see TableFeed). Fields and the category are
// read from a snapshot the window keeps current on every edit (see
// FieldSnapshot), so reading them never waits either. Every other call runs
// on the window's thread: from another thread it is carried there and waited for
// (log text is queued, see LogFeed); on the window's thread it runs in place.
// Calls from one thread reach the window in the order they were made.
#pragma once

#include <QObject>

#include "activity/window_events.h"
#include "app/field_snapshot.h"
#include "app/log_feed.h"
#include "app/main_window.h"
#include "app/progress_feed.h"
#include "ui/table_store.h"
#include "ui/window.h"

namespace ferrowick::app {

class QtWindow : public ui::Window {
 public:
  // Made on the window's thread; `window` must outlive this object.
  explicit QtWindow(MainWindow& window);

  text::Text FieldText(std::string_view form_name) override;
  void SetFieldText(std::string_view form_name, const text::Text& text) override;
  bool IsChecked(std::string_view form_name) override;
  void SetChecked(std::string_view form_name, bool checked) override;
  int ChoiceIndex(std::string_view form_name) override;
  void SetChoiceIndex(std::string_view form_name, int index) override;
  std::optional<text::Text> SelectedCategory() override;
  void AddCategory(const text::Text& item) override;
  bool SelectListedCategory(const text::Text& item) override;
  void ShowStatusLabel() override;
  void SetStatusText(const text::Text& caption) override;
  int AppendRow(ui::Table table) override;
  void SetCell(ui::Table table, int row, int column, const text::Text& text) override;
  // On the window's thread these two first bring the view up to date, so
  // what the window's thread reads and what its view shows agree.
  text::Text Cell(ui::Table table, int row, int column) override;
  int RowCount(ui::Table table) override;
  // Scrolls with the view's next batch (see TableFeed); returns at once.
  void ScrollToRow(ui::Table table, int row) override;
  // The Results rows' records, as the cells: never waiting; on the window's
  // thread ArticleAt first brings the view up to date.
  void SetArticle(int row, const ui::Article& article) override;
  std::optional<ui::Article> ArticleAt(int row) override;
  void SetPostStatus(int row, const text::Text& status) override;
  // A CR LF pair, and a lone CR or LF as well, becomes one line break of the
  // box (LogText gives each back as CR LF); every other byte goes in as it is. From another thread
  // the text is queued and the call returns; it lands before anything that thread asks of the
  // window afterwards.
  void AppendLogText(const text::Text& text) override;
  // The box's text, queued log text included, with every line break as
  // CR LF; what an operator typed into the box is part of it too.
  text::Text LogText() override;
  // A task-modal box over the main window with one OK button.
  void MessageBox(const text::Text& message, const text::Text& caption) override;
  // Queued like the log text (see ProgressFeed): the bar 进度条 and the
  // caption "Ferrowick — done/total" while a job runs; a total of 0 hides the
  // bar and gives the caption back.
  void SetProgress(int done, int total) override;
  void SetProgressNote(const text::Text& note) override;
  // The run events: the log's lines, and the progress through SetProgress.
  ui::RunObserver& Events() override { return events_; }

 private:
  void ShowProgress(int done, int total);
  // Inserts log text at the end of the box and lets the view follow it.
  void InsertLog(const QString& text);
  // The store of `table`; on the window's thread its view is brought up to
  // date first when `refresh` holds.
  ui::TableStore& Store(ui::Table table, bool refresh = false);

  MainWindow& window_;
  QObject context_;  // every call is carried to this object's thread
  LogFeed log_feed_;
  ProgressFeed progress_feed_;
  FieldSnapshot fields_;
  activity::WindowEvents events_{*this};
};

}  // namespace ferrowick::app
