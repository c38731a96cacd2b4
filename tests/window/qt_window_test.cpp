// The core's window interface over the real window: each operation from
// another thread lands on the window's thread whole, and none waits for the
// window's thread while that thread pumps in a wait of its own.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include "text/text.h"
#include "threads/wait.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using WindowInterface = ProgramTest;

// 链接 in GBK and in UTF-8.
constexpr const char* kLinkGbk = "\xC1\xB4\xBD\xD3";
constexpr const char* kLinkUtf8 = "\xE9\x93\xBE\xE6\x8E\xA5";

TEST_F(WindowInterface, FieldsFromAnotherThreadAsText) {
  RunOnWorkers(1, [this](int) {
    ui::Window& w = program().core_window();
    EXPECT_EQ(w.FieldText(ui::kFieldThreadCount), "5");
    w.SetFieldText(ui::kFieldTitleAfter, kLinkGbk);
    EXPECT_EQ(w.FieldText(ui::kFieldTitleAfter), kLinkGbk);
    EXPECT_EQ(w.FieldText("no such field"), "");
    w.SetFieldText("no such field", "x");
  });
  EXPECT_EQ(window().Field(ui::kFieldTitleAfter)->text(), QString::fromUtf8(kLinkUtf8));
}

TEST_F(WindowInterface, CategoriesKeepTheSelection) {
  ui::Window& w = program().core_window();
  EXPECT_EQ(w.SelectedCategory(), std::nullopt);
  RunOnWorkers(1, [&w](int) {
    w.AddCategory("3");
    w.AddCategory("7");
  });
  EXPECT_EQ(window().Categories()->count(), 2);
  EXPECT_EQ(w.SelectedCategory(), std::nullopt);  // adding selects nothing
  window().Categories()->setCurrentIndex(1);
  w.AddCategory("9");
  EXPECT_EQ(w.SelectedCategory(), "7");
}

TEST_F(WindowInterface, TableRowsAndCells) {
  ui::Window& w = program().core_window();
  RunOnWorkers(2, [&w](int worker) {
    ui::Table table = worker == 0 ? ui::Table::kResults : ui::Table::kLinks;
    for (int i = 0; i < 50; ++i) {
      int row = w.AppendRow(table);
      w.SetCell(table, row, 0, std::to_string(row + 1));
      w.SetCell(table, row, 1, kLinkGbk);
      w.ScrollToRow(table, row);
    }
  });
  for (ui::Table table : {ui::Table::kResults, ui::Table::kLinks}) {
    SCOPED_TRACE(table == ui::Table::kResults ? "results" : "links");
    EXPECT_EQ(w.RowCount(table), 50);
    EXPECT_EQ(w.Cell(table, 49, 0), "50");
    EXPECT_EQ(w.Cell(table, 0, 1), kLinkGbk);
    EXPECT_EQ(w.Cell(table, 50, 0), "");  // no such row
    EXPECT_EQ(w.Cell(table, 0, 5), "");   // no such column
    w.SetCell(table, 99, 0, "ignored");   // no such row: nothing happens
  }
  EXPECT_EQ(window().Results()->model()->index(3, 1).data().toString(), QString::fromUtf8(kLinkUtf8));
  EXPECT_EQ(w.Cell(ui::Table::kResults, 0, 2), "");
}

TEST_F(WindowInterface, MessageBoxFromAWorkerWaitsUntilDismissed) {
  std::atomic<bool> returned = false;
  QString log_when_shown;
  QString shown_text;
  QString shown_title;
  // Dismisses the box once it is up, noting what it showed.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      EXPECT_FALSE(returned);
      shown_text = box->text();
      log_when_shown = window().Log()->toPlainText();
      shown_title = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    }
  });
  closer.start(10);
  RunOnWorkers(1, [&](int) {
    // Log text queued before the box is in the box when the box shows.
    program().core_window().AppendLogText("before the box\r\n");
    program().core_window().MessageBox(kLinkGbk, "caption");
    returned = true;
  });
  EXPECT_TRUE(returned);
  EXPECT_EQ(shown_text, QString::fromUtf8(kLinkUtf8));
  EXPECT_EQ(shown_title, "caption");
  EXPECT_EQ(log_when_shown, "before the box\n");
}

TEST_F(WindowInterface, WorkerCallsCompleteWhileTheWindowThreadPumps) {
  // The window's thread waits the way the project's waits do: short pauses
  // with a pump between them. A worker's calls must get through.
  std::atomic<bool> done = false;
  std::thread worker([&] {
    ui::Window& w = program().core_window();
    for (int i = 0; i < 20; ++i) {
      w.AppendLogText("x\r\n");
      w.SetCell(ui::Table::kLinks, w.AppendRow(ui::Table::kLinks), 1, "y");
    }
    done = true;
  });
  while (!done) {
    threads::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  // The worker's rows and log text wait for no answer from the window's
  // thread; they reach the controls when this thread next reads through the
  // interface.
  EXPECT_EQ(program().core_window().RowCount(ui::Table::kLinks), 20);
  EXPECT_EQ(text::Split(program().core_window().LogText(), "\r\n").size(), 20u);
  EXPECT_EQ(window().Links()->model()->rowCount(), 20);
  EXPECT_EQ(window().Log()->blockCount(), 21);  // the last text was queued before the last row
}

TEST_F(WindowInterface, PumpRunsWindowEventsOnlyOnTheWindowThread) {
  bool ran = false;
  QMetaObject::invokeMethod(
      &window(), [&ran] { ran = true; }, Qt::QueuedConnection);
  std::thread worker([] { threads::Pump(); });
  worker.join();
  EXPECT_FALSE(ran);
  threads::Pump();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace ferrowick::app::testing
