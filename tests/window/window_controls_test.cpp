// The control tree of the main window: names, kinds, places, texts, defaults,
// columns and pages, as the program shows them.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest/QTest>

#include <initializer_list>

#include "app/table_feed.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Searches every level below `root` by object name and returns null when nothing matches. `root`
// itself is not a candidate, so a caller that means the window has to handle that case itself.
QWidget* Find(QWidget& root, const char* name) { return root.findChild<QWidget*>(Utf8(name)); }

// The text a control shows: a group box's title, a label's, button's or
// edit box's text.
QString ShownText(QWidget* control) {
  if (auto* box = qobject_cast<QGroupBox*>(control)) return box->title();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(control)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) return edit->toPlainText();
  // Tab controls, tables and combo boxes end up here. A null QString compares equal to an empty
  // one, so their rows in the table below carry "" as text.
  return {};
}

using ControlTree = ProgramTest;

// The names of the visible controls whose place in the window meets that of
// `control`, leaving out its own ancestors and descendants.
QStringList Overlapping(QWidget& window, QWidget* control) {
  // Both rectangles are taken in window coordinates, since the controls may have different parents
  // and their own geometry() values could not be compared.
  const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
  QStringList names;
  for (QWidget* other : window.findChildren<QWidget*>()) {
    // Names beginning with qt_ belong to Qt's own inner widgets, such as a scroll area's viewport.
    // Controls on a closed tab page count as invisible, so the result depends on the page the
    // caller has opened.
    if (other == control || other->objectName().isEmpty() ||
        other->objectName().startsWith("qt_") || !other->isVisible() ||
        other->isAncestorOf(control) || control->isAncestorOf(other)) {
      continue;
    }
    // QRect counts whole pixels, so controls that only touch do not meet: a box at y 0 with height
    // 112 ends at row 111 and leaves row 112 to the next one.
    if (QRect(other->mapTo(&window, QPoint(0, 0)), other->size()).intersects(place)) {
      names << other->objectName();
    }
  }
  return names;
}

TEST_F(ControlTree, TheWindowItself) {
  EXPECT_EQ(window().windowTitle(), "Ferrowick");
  EXPECT_EQ(window().size(), QSize(911, 503));
  EXPECT_EQ(window().pos(), QPoint(50, 50));
  EXPECT_TRUE(window().isVisible());
}

// Each row is looked up by name, then its class, text and rectangle are compared. An ASSERT ends
// the whole test at the first missing control, while a wrong text or place is reported and the
// loop goes on.
TEST_F(ControlTree, EveryControlWithKindPlaceContainerAndText) {
  struct Case {
    const char* name;
    const char* kind;
    const char* container;  // "" for the window itself
    QRect place;
    const char* text;
  };
  const char* http = "http://127.0.0.1:18631";
  // The list type is spelled out because a bare list of braced rows has no type the loop could
  // deduce. The site field's expected text is the one the fixture's load_account routine writes.
  for (const Case& c : std::initializer_list<Case>{
           {"分组框_登录", "QGroupBox", "", {0, 0, 312, 112}, "账号登录"},
           {"标签19", "QLabel", "分组框_登录", {8, 20, 40, 24}, "网站："},
           {"编辑框_网址", "QLineEdit", "分组框_登录", {64, 20, 160, 24}, "http://blog.test"},
           {"标签1", "QLabel", "", {8, 52, 40, 24}, "账号："},
           {"编辑框_账号", "QLineEdit", "", {64, 52, 88, 24}, ""},
           {"标签2", "QLabel", "", {8, 84, 40, 24}, "密码："},
           {"编辑框_密码", "QLineEdit", "", {64, 84, 88, 24}, ""},
           {"按钮_登录", "QPushButton", "", {160, 52, 64, 56}, "登录"},
           {"标签_状态", "QLabel", "", {234, 60, 64, 40}, ""},
           {"分组框_线程分类", "QGroupBox", "", {0, 112, 312, 96}, "线程操作"},
           {"标签17", "QLabel", "分组框_线程分类", {8, 24, 48, 24}, "线程数："},
           {"编辑框_线程数", "QLineEdit", "分组框_线程分类", {64, 24, 80, 24}, "5"},
           {"标签18", "QLabel", "分组框_线程分类", {160, 24, 48, 24}, "任务数："},
           {"编辑框_任务数", "QLineEdit", "分组框_线程分类", {216, 24, 80, 24}, "1"},
           {"按钮_开始任务", "QPushButton", "", {8, 168, 80, 32}, "开始采集"},
           {"按钮_线程结束", "QPushButton", "", {112, 168, 80, 32}, "结束采集"},
           {"按钮5", "QPushButton", "", {216, 168, 80, 32}, "发帖测试"},
           {"分组框_日志", "QGroupBox", "", {0, 208, 312, 264}, "日志打印"},
           {"编辑框_日志", "QPlainTextEdit", "分组框_日志", {0, 18, 304, 242}, ""},
           {"高级选择夹1", "QTabWidget", "", {312, 0, 592, 472}, ""},
           // The pages' controls: places relative to the tab control.
           {"超级列表框1", "QTreeView", "高级选择夹1", {4, 24, 588, 448}, ""},
           {"分组框1", "QGroupBox", "高级选择夹1", {0, 24, 584, 176}, ""},
           {"标签3", "QLabel", "高级选择夹1", {16, 40, 72, 24}, "采集目标站："},
           {"编辑框_采集目标",
            "QLineEdit",
            "高级选择夹1",
            {96, 40, 272, 24},
            "http://127.0.0.1:18631/news/list.html"},
           {"标签4", "QLabel", "高级选择夹1", {400, 40, 40, 24}, "页数："},
           {"编辑框_页数", "QLineEdit", "高级选择夹1", {456, 40, 48, 24}, "1"},
           {"按钮3", "QPushButton", "高级选择夹1", {512, 40, 64, 24}, "导入正则"},
           {"标签8", "QLabel", "高级选择夹1", {16, 74, 72, 24}, "链接补齐："},
           {"编辑框_补齐链接", "QLineEdit", "高级选择夹1", {96, 74, 184, 24}, http},
           {"标签7", "QLabel", "高级选择夹1", {320, 72, 48, 24}, "分类ID："},
           {"组合框1", "QComboBox", "高级选择夹1", {400, 72, 40, 20}, ""},
           {"标签11", "QLabel", "高级选择夹1", {456, 72, 120, 24}, "注：对应网站分类ID"},
           {"标签15", "QLabel", "高级选择夹1", {16, 106, 48, 24}, "内容前："},
           {"编辑框_文章内容前",
            "QLineEdit",
            "高级选择夹1",
            {96, 106, 184, 24},
            "<div class=\"article-content\">"},
           {"标签16", "QLabel", "高级选择夹1", {320, 106, 48, 24}, "内容后："},
           {"编辑框_文章内容后", "QLineEdit", "高级选择夹1", {400, 106, 176, 24}, "</div>"},
           {"标签5", "QLabel", "高级选择夹1", {16, 136, 48, 24}, "图片替换："},
           {"编辑框_图片替换",
            "QLineEdit",
            "高级选择夹1",
            {96, 136, 184, 24},
            "<img src=\"/uploads"},
           {"标签6", "QLabel", "高级选择夹1", {320, 136, 48, 24}, "替换内容"},
           {"编辑框_替换内容",
            "QLineEdit",
            "高级选择夹1",
            {400, 136, 176, 24},
            "<img src=\"http://127.0.0.1:18631/uploads"},
           {"标签9", "QLabel", "高级选择夹1", {16, 168, 48, 24}, "标题前："},
           {"编辑框_标题前",
            "QLineEdit",
            "高级选择夹1",
            {96, 168, 184, 24},
            "<h1 class=\"article-title\">"},
           {"标签10", "QLabel", "高级选择夹1", {320, 168, 48, 24}, "标题后："},
           {"编辑框_标题后", "QLineEdit", "高级选择夹1", {400, 168, 176, 24}, "</h1>"},
           {"超级列表框2", "QTreeView", "高级选择夹1", {0, 200, 584, 272}, ""},
           {"标签12",
            "QLabel",
            "高级选择夹1",
            {0, 24, 592, 32},
            "运行软件前，先导入采集列表规则！内容页根据内容前后进行截取！"},
       }) {
    SCOPED_TRACE(c.name);
    QWidget* control = Find(window(), c.name);
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), c.kind);
    EXPECT_EQ(ShownText(control), Utf8(c.text));
    QWidget* container =
        *c.container == '\0' ? static_cast<QWidget*>(&window()) : Find(window(), c.container);
    ASSERT_NE(container, nullptr);
    // mapTo() needs an ancestor as its target, so this is settled before the place is measured.
    // Any depth of nesting passes.
    ASSERT_TRUE(container->isAncestorOf(control));
    // The position is relative to the named container, not to the direct parent: 标签3 at (16, 40)
    // in a tab control at (312, 0) lies at (328, 40) in the window. Hidden widgets can be mapped
    // too, so no page is opened here.
    QRect place(control->mapTo(container, QPoint(0, 0)), control->size());
    EXPECT_EQ(place, c.place);
  }
}

TEST_F(ControlTree, PagesColumnsAndTheSpecialFields) {
  auto* tabs = qobject_cast<QTabWidget*>(Find(window(), "高级选择夹1"));
  ASSERT_NE(tabs, nullptr);
  // The three fixed pages first; the rules' own pages (see RulePages) after.
  ASSERT_GE(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), Utf8("采集首页"));
  EXPECT_EQ(tabs->tabText(1), Utf8("规则配置"));
  EXPECT_EQ(tabs->tabText(2), Utf8("必读说明"));
  EXPECT_TRUE(tabs->widget(0)->isAncestorOf(Find(window(), "超级列表框1")));
  EXPECT_TRUE(tabs->widget(1)->isAncestorOf(Find(window(), "超级列表框2")));
  EXPECT_TRUE(tabs->widget(2)->isAncestorOf(Find(window(), "标签12")));

  struct Column {
    const char* view;
    int index;
    const char* title;
    int width;  // 0: as below
  };
  for (const Column& c : std::initializer_list<Column>{{"超级列表框1", 0, "ID", 30},
                                                       {"超级列表框1", 1, "标题", 180},
                                                       {"超级列表框1", 2, "内容", 0},
                                                       {"超级列表框1", 3, "状态", 0},
                                                       {"超级列表框2", 0, "ID", 50},
                                                       {"超级列表框2", 1, "链接", 400}}) {
    SCOPED_TRACE(std::string(c.view) + " " + c.title);
    auto* view = qobject_cast<QTreeView*>(Find(window(), c.view));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->columnCount(), std::string(c.view) == "超级列表框1" ? 4 : 2);
    EXPECT_EQ(view->model()->headerData(c.index, Qt::Horizontal).toString(), Utf8(c.title));
    if (c.width > 0) {
      EXPECT_EQ(view->columnWidth(c.index), c.width);
    }
    // The operator may resize every column.
    EXPECT_EQ(view->header()->sectionResizeMode(c.index), QHeaderView::Interactive);
    EXPECT_EQ(view->model()->rowCount(), 0);
  }
  // 状态 holds the texts a posting usually leaves there without eliding them
  // (the item view styles draw a cell's text inside a margin on each side),
  // and 内容 takes the room that is left, so every column is in view.
  auto* results = qobject_cast<QTreeView*>(Find(window(), "超级列表框1"));
  const int margin =
      results->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, results) + 1;
  for (const char* text : {"已发布 (id 12)", "已发布 (id 12345)", "草稿 (id 12345)",
                           "失败：parameter error", "草稿"}) {
    SCOPED_TRACE(text);
    EXPECT_LE(QFontMetrics(results->font()).horizontalAdvance(Utf8(text)) + 2 * margin,
              results->columnWidth(ui::kResultsStatusColumn));
  }
  EXPECT_EQ(results->header()->length(), results->viewport()->width());
  EXPECT_GE(results->columnWidth(2), 200);

  auto* password = qobject_cast<QLineEdit*>(Find(window(), "编辑框_密码"));
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
            '*');
  EXPECT_TRUE(qobject_cast<QLineEdit*>(Find(window(), "编辑框_任务数"))->isReadOnly());
  EXPECT_FALSE(qobject_cast<QLineEdit*>(Find(window(), "编辑框_线程数"))->isReadOnly());

  auto* categories = qobject_cast<QComboBox*>(Find(window(), "组合框1"));
  EXPECT_EQ(categories->count(), 0);
  EXPECT_EQ(categories->currentIndex(), -1);

  auto* dialog = window().findChild<QFileDialog*>(Utf8("通用对话框1"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->windowTitle().isEmpty());
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
}

// 内容 follows the Results view's width (here: a vertical scroll bar comes
// with more rows than fit) so that 状态 stays in view, until the operator
// resizes a column; from then on the widths are the operator's.
TEST_F(ControlTree, ResultsColumnsFitTheViewUntilTheOperatorResizesOne) {
  QTreeView* results = window().Results();
  ui::Window& core = program().core_window();
  auto add_rows = [&](int count) {
    for (int i = 0; i < count; ++i) {
      const int row = core.AppendRow(ui::Table::kResults);
      core.SetCell(ui::Table::kResults, row, 1, "t");
    }
    window().Feed(ui::Table::kResults)->Refresh();
    results->doItemsLayout();  // what the view's delayed layout would do next
    QCoreApplication::processEvents();
  };
  const int status_width = results->columnWidth(ui::kResultsStatusColumn);
  const int wide_viewport = results->viewport()->width();
  EXPECT_FALSE(results->verticalScrollBar()->isVisible());
  add_rows(60);
  ASSERT_TRUE(results->verticalScrollBar()->isVisible());
  ASSERT_LT(results->viewport()->width(), wide_viewport);
  EXPECT_EQ(results->header()->length(), results->viewport()->width());
  EXPECT_EQ(results->columnWidth(ui::kResultsStatusColumn), status_width);
  EXPECT_EQ(results->horizontalScrollBar()->maximum(), 0);

  // The operator drags 标题 wider (a drag ends in this call): 内容 keeps its
  // width, now and when the view's width changes again.
  const int content_width = results->columnWidth(2);
  results->header()->resizeSection(1, 260);
  EXPECT_EQ(results->columnWidth(2), content_width);
  window().MenuAction(ui::Table::kResults, kClearList)->trigger();  // 清空列表
  window().Feed(ui::Table::kResults)->Refresh();
  results->doItemsLayout();
  QCoreApplication::processEvents();
  ASSERT_FALSE(results->verticalScrollBar()->isVisible());
  EXPECT_EQ(results->columnWidth(1), 260);
  EXPECT_EQ(results->columnWidth(2), content_width);
  EXPECT_EQ(results->columnWidth(ui::kResultsStatusColumn), status_width);
}

TEST_F(ControlTree, StatusLabelIsHiddenUntilShown) {
  QWidget* status = Find(window(), "标签_状态");
  EXPECT_FALSE(status->isVisible());
  // Setting the text must not reveal the label. Showing it is a separate call, and the text set
  // while it was hidden has to survive until then.
  program().core_window().SetStatusText("OK");
  EXPECT_FALSE(status->isVisible());
  program().core_window().ShowStatusLabel();
  EXPECT_TRUE(status->isVisible());
  EXPECT_EQ(qobject_cast<QLabel*>(status)->text(), "OK");
}

// The run options sit in the strip below the tab control, clear of every
// other control and in view on every page, start unticked, and the core reads
// what the operator ticks.
TEST_F(ControlTree, OptionCheckBoxesBelowTheTabs) {
  auto* tabs = qobject_cast<QTabWidget*>(Find(window(), "高级选择夹1"));
  // geometry() is relative to the tab control's parent, while the boxes are mapped to the window.
  // The comparison relies on that parent starting at the window's top left corner.
  const QRect tab_control = tabs->geometry();
  for (const auto& [name, caption] :
       {std::pair{"选择框_只采集新文章", "只采集新文章"}, std::pair{"选择框_跳过已发布", "跳过已发布"},
        std::pair{"选择框_存为草稿", "存为草稿"}, std::pair{"选择框_图片上传到博客", "图片上传到博客"}}) {
    // Every page is opened in turn because Overlapping() skips what is not visible: a control on a
    // closed page would go unnoticed.
    for (int page = 0; page < tabs->count(); ++page) {
      SCOPED_TRACE(std::string(name) + " on page " + std::to_string(page));
      tabs->setCurrentIndex(page);
      auto* box = qobject_cast<QCheckBox*>(Find(window(), name));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), Utf8(caption));
      EXPECT_TRUE(box->isVisible());
      QRect place(box->mapTo(&window(), QPoint(0, 0)), box->size());
      // The tab control covers rows 0 to 471 and the window ends at row 502, so a box under it has
      // 31 rows to fit in.
      EXPECT_FALSE(place.intersects(tab_control));
      EXPECT_TRUE(window().rect().contains(place));
      EXPECT_EQ(Overlapping(window(), box), QStringList());
      EXPECT_GE(box->width(), box->sizeHint().width());
    }
    auto* box = qobject_cast<QCheckBox*>(Find(window(), name));
    ui::Window& core = program().core_window();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(core.IsChecked(name));
    // The click checks the way from widget to core, and SetChecked() the way back. Both sides are
    // read after the reset, so neither can keep a state of its own.
    box->click();
    EXPECT_TRUE(core.IsChecked(name));
    core.SetChecked(name, false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(core.IsChecked(name));
  }
  // An unknown name reads as unticked.
  EXPECT_FALSE(program().core_window().IsChecked("no such box"));
}

// The read-first page tells where the program keeps its files, below the
// note and clear of every other control.
TEST_F(ControlTree, RunDirectoryShownOnTheReadFirstPage) {
  auto* tabs = qobject_cast<QTabWidget*>(Find(window(), "高级选择夹1"));
  // isVisible() is false for anything on a closed page, and Overlapping() would leave out the
  // note, so the page has to be open first.
  tabs->setCurrentIndex(2);
  auto* label = qobject_cast<QLabel*>(Find(window(), "标签_运行目录"));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), Utf8("文件保存位置：") + QString::fromStdString(dir_.path().string()));
  // The note covers rows 24 to 55 of the tab control, so a label starting at row 64 leaves eight
  // rows free between them.
  EXPECT_EQ(QRect(label->mapTo(tabs, QPoint(0, 0)), label->size()), QRect(0, 64, 592, 48));
  EXPECT_EQ(Overlapping(window(), label), QStringList());
  EXPECT_EQ(qobject_cast<QFileDialog*>(Find(window(), "通用对话框1"))->directory().absolutePath(),
            QString::fromStdString(dir_.path().string()));
}

// 测试规则 sits at the right end of the options row below the tab control
// while the rule page is open, clear of every other control; on the other
// pages it is hidden.
TEST_F(ControlTree, RuleTestButtonBelowTheRulePage) {
  auto* tabs = qobject_cast<QTabWidget*>(Find(window(), "高级选择夹1"));
  auto* button = qobject_cast<QPushButton*>(Find(window(), "按钮_测试规则"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), Utf8("测试规则"));
  EXPECT_TRUE(Find(window(), "options")->isAncestorOf(button));
  for (int page = 0; page < tabs->count(); ++page) {
    SCOPED_TRACE(page);
    tabs->setCurrentIndex(page);
    // Switching pages can leave layout events in the queue. They are delivered here so that the
    // checks below see the settled state.
    QCoreApplication::processEvents();
    EXPECT_EQ(button->isVisible(), page == 1);
    // Every tab is shown whole.
    EXPECT_GE(tabs->tabBar()->width(), tabs->tabBar()->sizeHint().width());
    if (page != 1) continue;
    QRect place(button->mapTo(&window(), QPoint(0, 0)), button->size());
    EXPECT_FALSE(place.intersects(tabs->geometry()));
    EXPECT_TRUE(window().rect().contains(place));
    EXPECT_EQ(Overlapping(window(), button), QStringList());
    EXPECT_GE(button->width(), button->sizeHint().width());
  }
}

// The progress bar sits in the strip below the log and the tabs, hidden
// until a job reports a figure, and clear of every control when shown.
TEST_F(ControlTree, ProgressBarBelowEverythingHiddenWhileIdle) {
  auto* bar = qobject_cast<QProgressBar*>(Find(window(), "进度条"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());
  // The log's group box ends at row 471, so four rows stay free above the bar, which ends at row
  // 497 of the window's 503.
  EXPECT_EQ(bar->geometry(), QRect(4, 476, 304, 22));
  // One call drives both the bar and the window title, which gains the figure as done/total.
  program().core_window().SetProgress(3, 8);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(bar->maximum(), 8);
  EXPECT_EQ(window().windowTitle(), QString::fromUtf8("Ferrowick — 3/8"));
  EXPECT_EQ(Overlapping(window(), bar), QStringList());
  EXPECT_TRUE(window().rect().contains(bar->geometry()));
  // A total of zero takes the display back to idle: the bar is hidden and the title loses its
  // figure.
  program().core_window().SetProgress(0, 0);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(window().windowTitle(), "Ferrowick");
}

TEST_F(ControlTree, TaskCountCannotBeTypedInto) {
  auto* tasks = qobject_cast<QLineEdit*>(Find(window(), "编辑框_任务数"));
  tasks->setFocus();
  // The key goes straight to the field, so it is the read-only state that has to keep the 9 out.
  QTest::keyClicks(tasks, "9");
  EXPECT_EQ(tasks->text(), "1");
}

}  // namespace
}  // namespace ferrowick::app::testing
