// The report views over the real window (offscreen): a long cell drawn as one
// line with its whole text in the model's roles and the viewer, the view
// following the newest row only while the operator stays at the bottom,
// 20,000 rows from workers while the window keeps serving its timers, and
// fields read by workers while the operator edits them.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <string>

#include "app/cell_viewer.h"
#include "app/table_model.h"
#include "support/wait_until.h"
#include "text/codecs.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using ui::Table;

// 第 in GBK and in UTF-8.
constexpr const char* kDiGbk = "\xB5\xDA";
constexpr const char* kDiUtf8 = "\xE7\xAC\xAC";

using ReportView = ProgramTest;

// Six lines of content as a scrape cuts them, CR LF between the lines.
std::string SixLines() {
  std::string text;
  for (int line = 1; line <= 6; ++line) {
    text += "<p>" + std::string(kDiGbk) + std::to_string(line) + "</p>";
    if (line < 6) text += "\r\n";
  }
  return text;
}

QString SixLinesUtf8() {
  QString text;
  for (int line = 1; line <= 6; ++line) {
    text += "<p>" + QString::fromUtf8(kDiUtf8) + QString::number(line) + "</p>";
    if (line < 6) text += "\r\n";
  }
  return text;
}

TEST_F(ReportView, SixLineCellShowsOneLineAndKeepsItsWholeText) {
  ui::Window& w = program().core_window();
  RunOnWorkers(1, [&w](int) {
    const int row = w.AppendRow(Table::kResults);
    w.SetCell(Table::kResults, row, 0, "1");
    w.SetCell(Table::kResults, row, 1, "<p>" + std::string(kDiGbk) + "1</p>");  // the first line
    w.SetCell(Table::kResults, row, 2, SixLines());
  });
  ASSERT_EQ(w.RowCount(Table::kResults), 1);
  QTreeView* view = window().Results();
  const QModelIndex content = view->model()->index(0, 2);
  const QModelIndex first_line = view->model()->index(0, 1);
  struct Case {
    const char* name;
    int role;
  };
  for (const Case& c : std::initializer_list<Case>{{"display", Qt::DisplayRole},
                                                   {"tooltip", Qt::ToolTipRole},
                                                   {"accessible", Qt::AccessibleTextRole}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(content.data(c.role).toString(), SixLinesUtf8());
  }
  const QString preview = content.data(kPreviewRole).toString();
  EXPECT_FALSE(preview.contains('\n'));
  EXPECT_FALSE(preview.contains('\r'));
  EXPECT_EQ(preview, QString(SixLinesUtf8()).replace("\r\n", " "));

  QStyleOptionViewItem option;
  option.initFrom(view);
  option.font = view->font();
  option.fontMetrics = view->fontMetrics();
  // As high as a cell holding only the first of the six lines.
  const int one_line = view->itemDelegate()->sizeHint(option, first_line).height();
  EXPECT_EQ(view->itemDelegate()->sizeHint(option, content).height(), one_line);
  EXPECT_EQ(view->sizeHintForRow(0), one_line);
}

TEST_F(ReportView, PreviewIsTheFirst512CharactersOfALongCell) {
  ui::Window& w = program().core_window();
  std::string content;
  for (int i = 0; i < 3000; ++i) content += i % 7 == 0 ? "\n" : kDiGbk;
  w.SetCell(Table::kResults, w.AppendRow(Table::kResults), 2, content);
  ASSERT_EQ(w.RowCount(Table::kResults), 1);
  const QModelIndex index = window().Results()->model()->index(0, 2);
  const QString preview = index.data(kPreviewRole).toString();
  EXPECT_EQ(preview.size(), kPreviewCharacters);
  EXPECT_FALSE(preview.contains('\n'));
  EXPECT_EQ(index.data().toString().size(), 3000);
  EXPECT_EQ(preview, index.data().toString().left(kPreviewCharacters).replace('\n', ' '));
}

TEST_F(ReportView, DoubleClickOpensTheWholeTextReadOnly) {
  ui::Window& w = program().core_window();
  const int row = w.AppendRow(Table::kResults);
  w.SetCell(Table::kResults, row, 2, SixLines());
  ASSERT_EQ(w.RowCount(Table::kResults), 1);
  QTreeView* view = window().Results();
  const QModelIndex index = view->model()->index(0, 2);
  const QPoint at = view->visualRect(index).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  auto* viewer = view->findChild<CellViewer*>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_TRUE(viewer->TextBox()->isReadOnly());
  EXPECT_EQ(viewer->TextBox()->toPlainText(), QString(SixLinesUtf8()).replace("\r\n", "\n"));
  EXPECT_EQ(viewer->windowTitle(), QString::fromUtf8("内容"));
  viewer->close();

  // Enter on the current cell opens it too.
  w.SetCell(Table::kResults, row, 1, "title");
  view->setCurrentIndex(view->model()->index(0, 1));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->TextBox()->toPlainText(), "title");
  viewer->close();
}

TEST_F(ReportView, FollowsTheNewestRowOnlyWhileAtTheBottom) {
  ui::Window& w = program().core_window();
  QTreeView* view = window().Results();
  QScrollBar* bar = view->verticalScrollBar();
  auto add_rows = [&w](int n) {
    RunOnWorkers(1, [&w, n](int) {
      for (int i = 0; i < n; ++i) {
        const int row = w.AppendRow(Table::kResults);
        w.SetCell(Table::kResults, row, 0, std::to_string(row + 1));
        w.ScrollToRow(Table::kResults, row);
      }
    });
    w.RowCount(Table::kResults);  // the window's thread shows the batch
  };
  add_rows(200);
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  bar->setValue(10);  // the operator scrolls up
  add_rows(100);
  EXPECT_EQ(bar->value(), 10);
  EXPECT_LT(bar->value(), bar->maximum());

  bar->setValue(bar->maximum());  // and back to the bottom
  add_rows(100);
  EXPECT_EQ(w.RowCount(Table::kResults), 400);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(view->visualRect(view->model()->index(399, 0)).isValid());
}

// 20,000 rows into each table from two workers, as the Scrape task fills them,
// while a 100 ms timer on the window's thread keeps firing.
TEST_F(ReportView, TwentyThousandRowsEachWhileTheWindowKeepsServing) {
  constexpr int kRows = 20'000;
  ui::Window& w = program().core_window();
  std::atomic<int> ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(100);
  RunOnWorkers(2, [&w, &ticks](int worker) {
    const Table table = worker == 0 ? Table::kLinks : Table::kResults;
    for (int i = 0; i < kRows; ++i) {
      const int row = w.AppendRow(table);
      w.SetCell(table, row, 0, std::to_string(row + 1));
      w.SetCell(table, row, 1, worker == 0 ? w.FieldText(ui::kFieldLinkPrefix) + "/news/article-" +
                                                 std::to_string(row + 1) + ".html"
                                           : "title " + std::to_string(row + 1));
      if (worker == 1) w.SetCell(table, row, 2, SixLines() + std::to_string(row));
      w.ScrollToRow(table, row);
      // Every 5,000 rows the worker goes on only once the timer has fired
      // again: the window's thread keeps serving while the rows arrive.
      if (i % 5000 == 4999) {
        const int seen = ticks;
        EXPECT_TRUE(ferrowick::testing::WaitUntil([&] { return ticks > seen; },
                                                  std::chrono::seconds(60)));
      }
    }
  });
  timer.stop();
  EXPECT_GE(ticks, 4);
  for (Table table : {Table::kLinks, Table::kResults}) {
    SCOPED_TRACE(table == Table::kLinks ? "links" : "results");
    ASSERT_EQ(w.RowCount(table), kRows);
    QAbstractItemModel* model =
        (table == Table::kLinks ? window().Links() : window().Results())->model();
    ASSERT_EQ(model->rowCount(), kRows);
    for (int row : {0, 1, 9'999, kRows - 1}) {
      SCOPED_TRACE(row);
      EXPECT_EQ(w.Cell(table, row, 0), std::to_string(row + 1));
      EXPECT_EQ(model->index(row, 0).data().toString(), QString::number(row + 1));
    }
  }
  EXPECT_EQ(w.Cell(Table::kLinks, 41, 1), "http://127.0.0.1:18631/news/article-42.html");
  EXPECT_EQ(w.Cell(Table::kResults, 123, 2), SixLines() + "123");
  EXPECT_EQ(w.Cell(Table::kResults, kRows - 1, 1), "title 20000");
}

TEST_F(ReportView, WorkersReadFieldsAndTheCategoryAsTheOperatorLeftThem) {
  ui::Window& w = program().core_window();
  window().Field(ui::kFieldTitleBefore)->setText(QString::fromUtf8(kDiUtf8));
  window().Field(ui::kFieldPageCount)->clear();
  window().Field(ui::kFieldPageCount)->insert("12");  // as typed
  window().Categories()->addItem("4");
  window().Categories()->addItem("8");
  window().Categories()->setCurrentIndex(1);
  RunOnWorkers(1, [&w](int) {
    EXPECT_EQ(w.FieldText(ui::kFieldTitleBefore), kDiGbk);
    EXPECT_EQ(w.FieldText(ui::kFieldPageCount), "12");
    EXPECT_EQ(w.SelectedCategory(), "8");
    w.SetFieldText(ui::kFieldPageCount, "3");
    EXPECT_EQ(w.FieldText(ui::kFieldPageCount), "3");
    w.AddCategory("9");
    EXPECT_EQ(w.SelectedCategory(), "8");
  });
  window().Categories()->setCurrentIndex(-1);
  RunOnWorkers(1, [&w](int) { EXPECT_EQ(w.SelectedCategory(), std::nullopt); });
}

}  // namespace
}  // namespace ferrowick::app::testing
