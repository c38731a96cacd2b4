/*
 * Carries the core's window calls to the main window's widgets. Setters of fields, boxes, choices,
 * categories and the status label run a lambda on the thread of `context_` and come back once it
 * is done, which is why those lambdas may capture locals by reference. Table calls go to a feed's
 * store or to the Results records from whichever thread makes them. Log text and progress pass
 * through their feeds, which call back into InsertLog and ShowProgress. Reads of fields, check
 * boxes and choices are answered from `fields_`.
 */
#include "app/qt_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "app/gui_thread.h"
#include "app/qt_text.h"
#include "app/selector_fields.h"
#include "app/table_feed.h"

namespace ferrowick::app {

// Member order matters: both feeds take the address of `context_`, which the class declares before
// them. The selector fields are watched last, from the body, when every member of this object
// exists.
QtWindow::QtWindow(MainWindow& window)
    : window_(window),
      log_feed_(&context_, [this](const QString& text) { InsertLog(text); }),
      progress_feed_(&context_, [this](int done, int total) { ShowProgress(done, total); }),
      fields_(window) {
  WatchSelectorFields(window_, *this);
}

text::Text QtWindow::FieldText(std::string_view form_name) { return fields_.FieldText(form_name); }

void QtWindow::SetFieldText(std::string_view form_name, const text::Text& text) {
  RunOnThreadOf(&context_, [&] {
    // A name that is neither a line edit nor a several-lines box changes nothing.
    if (QLineEdit* field = window_.Field(form_name)) {
      field->setText(FromText(text));
      field->setCursorPosition(0);  // a long text shows its start
    } else if (QPlainTextEdit* box = window_.TextBox(form_name)) {
      box->setPlainText(FromText(text));
    }
  });
}

bool QtWindow::IsChecked(std::string_view form_name) { return fields_.IsChecked(form_name); }

void QtWindow::SetChecked(std::string_view form_name, bool checked) {
  RunOnThreadOf(&context_, [&] {
    if (QCheckBox* box = window_.CheckBox(form_name)) box->setChecked(checked);
  });
}

int QtWindow::ChoiceIndex(std::string_view form_name) { return fields_.ChoiceIndex(form_name); }

void QtWindow::SetChoiceIndex(std::string_view form_name, int index) {
  RunOnThreadOf(&context_, [&] {
    QComboBox* box = window_.Choice(form_name);
    // With 3 entries, 0 to 2 are taken while 3 and -1 are ignored; QComboBox itself would take -1
    // as clearing the selection.
    if (box != nullptr && index >= 0 && index < box->count()) box->setCurrentIndex(index);
  });
}

std::optional<text::Text> QtWindow::SelectedCategory() { return fields_.SelectedCategory(); }

void QtWindow::AddCategory(const text::Text& item) {
  RunOnThreadOf(&context_, [&] {
    QComboBox* box = window_.Categories();
    // This is -1 while the list is empty: addItem then selects entry 0, and putting -1 back leaves
    // nothing chosen.
    int selected = box->currentIndex();
    // No reader sees the selection the box makes by itself in between.
    fields_.HoldCategory(true);
    box->addItem(FromText(item));
    // QComboBox selects the first item it gets; the selection stays as it was.
    box->setCurrentIndex(selected);
    fields_.HoldCategory(false);
  });
}

bool QtWindow::SelectListedCategory(const text::Text& item) {
  bool listed = false;
  RunOnThreadOf(&context_, [&] {
    QComboBox* box = window_.Categories();
    // Case counts, so "News" does not find "news". Among equal entries the first is selected;
    // without a match the selection stays.
    const int index = box->findText(FromText(item), Qt::MatchExactly | Qt::MatchCaseSensitive);
    listed = index >= 0;
    if (listed) box->setCurrentIndex(index);
  });
  return listed;
}

void QtWindow::ShowStatusLabel() {
  RunOnThreadOf(&context_, [&] { window_.StatusLabel()->show(); });
}

void QtWindow::SetStatusText(const text::Text& caption) {
  RunOnThreadOf(&context_, [&] { window_.StatusLabel()->setText(FromText(caption)); });
}

// From any thread but the window's, `refresh` has no effect and the store is handed out as it
// stands.
ui::TableStore& QtWindow::Store(ui::Table table, bool refresh) {
  TableFeed* feed = window_.Feed(table);
  if (refresh && OnThreadOf(&context_)) feed->Refresh();
  return feed->Store();
}

int QtWindow::AppendRow(ui::Table table) { return Store(table).AppendRow(); }

void QtWindow::SetCell(ui::Table table, int row, int column, const text::Text& text) {
  Store(table).SetCell(row, column, text);
}

text::Text QtWindow::Cell(ui::Table table, int row, int column) {
  return Store(table, true).Cell(row, column);
}

int QtWindow::RowCount(ui::Table table) { return Store(table, true).RowCount(); }

void QtWindow::ScrollToRow(ui::Table table, int row) { window_.Feed(table)->RequestScroll(row); }

void QtWindow::SetArticle(int row, const ui::Article& article) {
  window_.ResultsRecords().Fill(row, article);
}

std::optional<ui::Article> QtWindow::ArticleAt(int row) {
  // Called for the refresh alone; the article itself comes from the records, so the returned store
  // is dropped.
  Store(ui::Table::kResults, true);
  return window_.ResultsRecords().At(row);
}

void QtWindow::SetPostStatus(int row, const text::Text& status) {
  window_.ResultsRecords().SetPostStatus(row, status);
}

void QtWindow::AppendLogText(const text::Text& text) {
  // Converted on the calling thread, so the feed carries text that is ready to insert.
  QString line = FromText(text);
  line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  log_feed_.Append(line);
}

void QtWindow::InsertLog(const QString& text) {
  QPlainTextEdit* log = window_.Log();
  // textCursor gives a copy, so moving it reaches the box only through setTextCursor. Moving to
  // the end also drops any selection, which insertText would otherwise replace with the log line.
  QTextCursor cursor = log->textCursor();
  cursor.movePosition(QTextCursor::End);
  log->setTextCursor(cursor);
  cursor.insertText(text);
  log->setTextCursor(cursor);
  // The view follows the end: the newest line at the bottom, column 0.
  log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
  log->horizontalScrollBar()->setValue(0);
}

text::Text QtWindow::LogText() {
  // The raw text keeps every character as typed; only the line breaks are
  // the document's own separators.
  QString text = RunOnThreadOf(&context_, [&] {
    log_feed_.Flush();
    // toPlainText would turn non-breaking spaces into ordinary ones. The flush just before belongs
    // to the same visit to the window's thread, so the queued lines are in the document by now.
    return window_.Log()->document()->toRawText();
  });
  // Lines a and b arrive as "a", U+2029, "b" and leave as "a\r\nb".
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return ToText(text);
}

void QtWindow::MessageBox(const text::Text& message, const text::Text& caption) {
  RunOnThreadOf(&context_, [&] {
    QMessageBox box(QMessageBox::NoIcon, FromText(caption), FromText(message), QMessageBox::Ok,
                    &window_);
    // exec runs its own event loop until the box is closed, so the window's thread keeps serving
    // queued calls while the caller waits.
    box.exec();
  });
}

}  // namespace ferrowick::app

namespace ferrowick::app {

void QtWindow::SetProgress(int done, int total) { progress_feed_.Set(done, total); }

// The note follows the figures on the bar; queued, so no thread waits for
// the window.
void QtWindow::SetProgressNote(const text::Text& note) {
  QString format = QStringLiteral("%v/%m");
  if (!note.empty()) format += QLatin1Char(' ') + FromText(note);
  // `format` is captured by value because this method has returned by the time the lambda runs. An
  // empty note leaves the bare figures, such as 3/10.
  QMetaObject::invokeMethod(
      &context_, [this, format] { window_.Progress()->setFormat(format); }, Qt::QueuedConnection);
}

// After a hide, (3, 10) sets the range to 0..10, the value to 3 and ends the caption with 3/10.
// isHidden reports an explicit hide, so a minimized window does not make the bar start over.
void QtWindow::ShowProgress(int done, int total) {
  QProgressBar* bar = window_.Progress();
  const QString caption = QString::fromUtf8(kCaption.data(), kCaption.size());
  if (total <= 0) {
    bar->hide();
    bar->reset();
    window_.setWindowTitle(caption);
    return;
  }
  // A new job's bar starts from 0.
  if (bar->isHidden() || bar->maximum() != total) {
    bar->setRange(0, total);
    bar->setValue(0);
  }
  // The early return leaves `total` above 0, so the bounds are in order as std::clamp requires. A
  // figure of 12 out of 10 shows as 10.
  done = std::clamp(done, 0, total);
  bar->setValue(done);
  bar->show();
  window_.setWindowTitle(caption + QStringLiteral(" \u2014 %1/%2").arg(done).arg(total));
}

}  // namespace ferrowick::app
