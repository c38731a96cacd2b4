#include "app/main_window.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "app/cell_delegate.h"
#include "app/cell_viewer.h"
#include "app/column_fit.h"
#include "app/replacement_table.h"
#include "app/rule_pages.h"
#include "app/status_column.h"
#include "app/table_feed.h"
#include "app/task_page.h"
#include "scrape/rule_table.h"
#include "ui/blog_kind.h"
#include "ui/defaults.h"
#include "ui/results_store.h"
#include "ui/table_store.h"
#include "ui/window.h"

namespace ferrowick::app {
namespace {

// Index of the 规则配置 page in the tab control.
constexpr int kRulePage = 1;

// The Results column that takes the room the others leave.
constexpr int kResultsContentColumn = 2;
// The narrowest 内容 gets when the view is too narrow for the other columns.
constexpr int kContentMinimumWidth = 80;
// 编辑框_任务数: a read-only box that always shows one task. The core never
// reads it, so it is the window's own rather than one of the core's fields.
constexpr std::string_view kTaskCountField = "编辑框_任务数";
constexpr std::string_view kTaskCountText = "1";

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The default text of an edit box (a rule's from the rules table), "" when it
// has none.
QString DefaultText(std::string_view form_name) {
  if (form_name == kTaskCountField) return Utf8(kTaskCountText);
  for (const auto& [name, value] : ui::kFieldDefaults) {
    if (name == form_name) return Utf8(value);
  }
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (rule.text != nullptr && rule.form_name == form_name) return Utf8(rule.default_value);
  }
  return {};
}

template <typename Control>
Control* Place(Control* control, std::string_view form_name, QRect place) {
  control->setObjectName(Utf8(form_name));
  control->setGeometry(place);
  return control;
}

// Keeps the controls of the tab pages at their places relative to the tab
// control: a page starts below the tab bar and inside the frame, so each
// control is moved back by the page's own offset whenever the tab control
// lays its pages out again (first show, a new style, a new size).
class TabPlacement : public QObject {
 public:
  TabPlacement(QTabWidget* tabs, QWidget* stack) : QObject(tabs), tabs_(tabs) {
    stack->installEventFilter(this);
  }

  void Add(QWidget* page, QWidget* control, QRect place) {
    controls_.push_back({page, control, place});
    Reposition();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
        event->type() == QEvent::Show) {
      Reposition();
    }
    return false;
  }

 private:
  struct Placed {
    QWidget* page;
    QWidget* control;
    QRect place;
  };

  void Reposition() {
    for (const Placed& p : controls_) {
      QPoint offset = p.page->mapTo(tabs_, QPoint(0, 0));
      p.control->setGeometry(p.place.translated(-offset));
    }
  }

  QTabWidget* tabs_;
  std::vector<Placed> controls_;
};

QLabel* MakeLabel(QWidget* parent, std::string_view name, QRect place, std::string_view text) {
  return Place(new QLabel(Utf8(text), parent), name, place);
}

// A report view over a new table store: one line per row, every row as high
// as the first, no tree decoration; a double-click or Enter opens a cell's
// whole text.
QTreeView* MakeReportView(QWidget* parent, std::string_view name,
                          std::initializer_list<std::pair<std::string_view, int>> columns,
                          TableFeed*& feed, std::unique_ptr<ui::TableStore> store = nullptr) {
  auto* view = new QTreeView(parent);
  view->setObjectName(Utf8(name));
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  QStringList labels;
  for (const auto& column : columns) labels << Utf8(column.first);
  feed = new TableFeed(view, labels, std::move(store));
  view->setItemDelegate(new CellDelegate(view));
  view->header()->setStretchLastSection(false);
  // The header's own minimum grows with the font's height and would widen
  // the narrow "ID" column past its width.
  view->header()->setMinimumSectionSize(16);
  int index = 0;
  for (const auto& column : columns) view->setColumnWidth(index++, column.second);
  OpenCellsInViewer(view);
  return view;
}

}  // namespace

MainWindow::MainWindow() {
  setObjectName(QString());  // the window has no name of its own
  setWindowTitle(Utf8(kCaption));
  move(50, 50);
  resize(911, 503);
  BuildLeftColumn();
  BuildTabs();
  // The strip below the left column (472 to 503) holds no other control, so
  // the bar overlaps nothing there.
  progress_ = Place(new QProgressBar(this), "进度条", {4, 476, 304, 22});
  progress_->setFormat(QStringLiteral("%v/%m"));
  progress_->setRange(0, 1);
  progress_->reset();
  progress_->hide();
}

void MainWindow::BuildLeftColumn() {
  auto field = [this](QWidget* parent, std::string_view name, QRect place) {
    auto* edit = Place(new QLineEdit(DefaultText(name), parent), name, place);
    edit->setCursorPosition(0);  // a long text shows its start
    fields_.emplace(std::string(name), edit);
    return edit;
  };
  auto button = [this](std::string_view name, QRect place, std::string_view text) {
    auto* b = Place(new QPushButton(Utf8(text), this), name, place);
    buttons_.emplace(std::string(name), b);
    return b;
  };

  auto* login = Place(new QGroupBox(Utf8("账号登录"), this), "分组框_登录", {0, 0, 312, 112});
  MakeLabel(login, "标签19", {8, 20, 40, 24}, "网站：");
  field(login, ui::kFieldSite, {64, 20, 160, 24});
  // 博客类型: right of the site field (as far as the group box's edge, so
  // "emlog pro" reads whole), above the status label. For emlog pro the
  // password field holds the API key and the account field is not used.
  auto* kind = Place(new QComboBox(login), ui::kChoiceBlogKind, {226, 20, 84, 24});
  for (std::size_t i = 0; i < ui::kBlogKindCaptions.size(); ++i) {
    kind->addItem(Utf8(ui::kBlogKindCaptions[i]));
    kind->setItemData(static_cast<int>(i), Utf8(ui::kBlogKindDescriptions[i]), Qt::ToolTipRole);
  }
  kind->setCurrentIndex(static_cast<int>(ui::BlogKind::kEmlog6));
  kind->setToolTip(Utf8("博客类型"));
  choices_.emplace(std::string(ui::kChoiceBlogKind), kind);
  MakeLabel(this, "标签1", {8, 52, 40, 24}, "账号：");
  field(this, ui::kFieldAccount, {64, 52, 88, 24});
  MakeLabel(this, "标签2", {8, 84, 40, 24}, "密码：");
  QLineEdit* password = field(this, ui::kFieldPassword, {64, 84, 88, 24});
  password->setEchoMode(QLineEdit::Password);
  // Masked with "*" as the layout asks, whatever the style's own mask is.
  password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  button("按钮_登录", {160, 52, 64, 56}, "登录");
  status_ = MakeLabel(this, "标签_状态", {234, 60, 64, 40}, "");
  status_->setWordWrap(true);
  status_->hide();

  auto* threads =
      Place(new QGroupBox(Utf8("线程操作"), this), "分组框_线程分类", {0, 112, 312, 96});
  MakeLabel(threads, "标签17", {8, 24, 48, 24}, "线程数：");
  field(threads, ui::kFieldThreadCount, {64, 24, 80, 24});
  MakeLabel(threads, "标签18", {160, 24, 48, 24}, "任务数：");
  field(threads, kTaskCountField, {216, 24, 80, 24})->setReadOnly(true);
  button("按钮_开始任务", {8, 168, 80, 32}, "开始采集");
  button("按钮_线程结束", {112, 168, 80, 32}, "结束采集");
  button("按钮5", {216, 168, 80, 32}, "发帖测试");

  auto* log_box = Place(new QGroupBox(Utf8("日志打印"), this), "分组框_日志", {0, 208, 312, 264});
  log_ = Place(new QPlainTextEdit(log_box), "编辑框_日志", {0, 18, 304, 242});
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MainWindow::BuildTabs() {
  tabs_ = Place(new QTabWidget(this), "高级选择夹1", {312, 0, 592, 472});
  auto* home = new QWidget;
  auto* rules = new QWidget;
  auto* notes = new QWidget;
  tabs_->addTab(home, Utf8("采集首页"));
  tabs_->addTab(rules, Utf8("规则配置"));
  tabs_->addTab(notes, Utf8("必读说明"));
  auto* placement = new TabPlacement(tabs_, tabs_->findChild<QStackedWidget*>());

  // 内容 and 状态 get their widths below.
  // The Results rows are the scrape's article records.
  auto records = std::make_unique<ui::ResultsStore>();
  results_store_ = records.get();
  results_ =
      MakeReportView(home, "超级列表框1", {{"ID", 30}, {"标题", 180}, {"内容", 0}, {"状态", 0}},
                     results_feed_, std::move(records));
  // 状态 as wide as the texts a posting usually leaves there, 内容 the room
  // that is left, so that after 发帖测试 each row's outcome is in view.
  results_->setColumnWidth(ui::kResultsStatusColumn, StatusColumnWidth(*results_));
  new ColumnFit(results_, kResultsContentColumn, kContentMinimumWidth);
  placement->Add(home, results_, {4, 24, 588, 448});

  BuildRulePage(rules);
  BuildOptions();
  BuildMenus();
  for (QWidget* control : rules->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    placement->Add(rules, control, control->geometry());
  }

  QLabel* note = MakeLabel(notes, "标签12", {0, 24, 592, 32},
                           "运行软件前，先导入采集列表规则！内容页根据内容前后进行截取！");
  placement->Add(notes, note, note->geometry());
  // Below the note, in the page's free space: the folder of the account file
  // and the run log, selectable so it can be copied.
  run_directory_label_ = MakeLabel(notes, "标签_运行目录", {0, 64, 592, 48}, "");
  run_directory_label_->setWordWrap(true);
  run_directory_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  run_directory_label_->setTextFormat(Qt::PlainText);
  placement->Add(notes, run_directory_label_, run_directory_label_->geometry());

  // The rules the fixed pages have no place for, on pages of their own.
  BuildRulePages(tabs_, {&fields_, &checks_, &choices_, &texts_});
  // 内容替换 is edited as a table of pairs over its rule's box.
  ShowReplacementsAsTable(TextBox(scrape::RuleOf(&scrape::Rules::replacements).form_name));
  // The tasks, on the last page of all.
  task_page_ = BuildTaskPage(tabs_, buttons_);

  dialog_ = new QFileDialog(this);
  dialog_->setObjectName(Utf8("通用对话框1"));
  dialog_->setOption(QFileDialog::DontUseNativeDialog);
  dialog_->setFileMode(QFileDialog::ExistingFile);
  dialog_->setAcceptMode(QFileDialog::AcceptOpen);
  dialog_->setWindowTitle(QString());
}

// Page 2: the rule fields, placed (relative to the tab control) before the
// tab placement takes them over.
void MainWindow::BuildRulePage(QWidget* page) {
  auto field = [this, page](std::string_view name, QRect place) {
    auto* edit = Place(new QLineEdit(DefaultText(name), page), name, place);
    edit->setCursorPosition(0);  // a long text shows its start
    fields_.emplace(std::string(name), edit);
  };
  auto* frame = Place(new QGroupBox(page), "分组框1", {0, 24, 584, 176});
  frame->lower();
  MakeLabel(page, "标签3", {16, 40, 72, 24}, "采集目标站：");
  field(ui::kFieldTarget, {96, 40, 272, 24});
  MakeLabel(page, "标签4", {400, 40, 40, 24}, "页数：");
  field(ui::kFieldPageCount, {456, 40, 48, 24});
  buttons_.emplace("按钮3",
                   Place(new QPushButton(Utf8("导入正则"), page), "按钮3", {512, 40, 64, 24}));
  MakeLabel(page, "标签8", {16, 74, 72, 24}, "链接补齐：");
  field(ui::kFieldLinkPrefix, {96, 74, 184, 24});
  MakeLabel(page, "标签7", {320, 72, 48, 24}, "分类ID：");
  categories_ = Place(new QComboBox(page), "组合框1", {400, 72, 40, 20});
  MakeLabel(page, "标签11", {456, 72, 120, 24}, "注：对应网站分类ID");
  MakeLabel(page, "标签15", {16, 106, 48, 24}, "内容前：");
  field(ui::kFieldContentBefore, {96, 106, 184, 24});
  MakeLabel(page, "标签16", {320, 106, 48, 24}, "内容后：");
  field(ui::kFieldContentAfter, {400, 106, 176, 24});
  MakeLabel(page, "标签5", {16, 136, 48, 24}, "图片替换：");
  field(ui::kFieldImagePath, {96, 136, 184, 24});
  MakeLabel(page, "标签6", {320, 136, 48, 24}, "替换内容");
  field(ui::kFieldImageReplacement, {400, 136, 176, 24});
  MakeLabel(page, "标签9", {16, 168, 48, 24}, "标题前：");
  field(ui::kFieldTitleBefore, {96, 168, 184, 24});
  MakeLabel(page, "标签10", {320, 168, 48, 24}, "标题后：");
  field(ui::kFieldTitleAfter, {400, 168, 176, 24});
  links_ = MakeReportView(page, "超级列表框2", {{"ID", 50}, {"链接", 400}}, links_feed_);
  links_->setGeometry(0, 200, 584, 272);
}

// The run options: check boxes in a row in the free strip below the tab
// control (472 to 503), right of the progress bar, where they overlap no
// control and stay in view on every page, since each changes how a whole run
// behaves. All start unticked. The rule page has no free place of its own, so
// its 测试规则 button sits at the right end of the same row, shown while that
// page is open.
void MainWindow::BuildOptions() {
  auto* options = Place(new QWidget(this), "options", {316, 474, 588, 26});
  auto* row = new QHBoxLayout(options);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  for (const auto& [name, caption] : {std::pair{ui::kCheckNewArticlesOnly, "只采集新文章"},
                                      std::pair{ui::kCheckSkipPosted, "跳过已发布"},
                                      std::pair{ui::kCheckDrafts, "存为草稿"},
                                      std::pair{ui::kCheckUploadImages, "图片上传到博客"}}) {
    auto* box = new QCheckBox(Utf8(caption), options);
    box->setObjectName(Utf8(name));
    row->addWidget(box);
    checks_.emplace(std::string(name), box);
  }
  row->addStretch(1);
  auto* test = new QPushButton(Utf8("测试规则"), options);
  test->setObjectName(QStringLiteral("按钮_测试规则"));
  test->setVisible(tabs_->currentIndex() == kRulePage);
  row->addWidget(test);
  buttons_.emplace("按钮_测试规则", test);
  QObject::connect(tabs_, &QTabWidget::currentChanged, test,
                   [test](int page) { test->setVisible(page == kRulePage); });
}

// Right-click menus: each report view offers 清空列表, the Results view also
// 清除发布记录. The program connects what they do.
void MainWindow::BuildMenus() {
  auto add = [](QTreeView* view, std::string_view caption) {
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* action = new QAction(Utf8(caption), view);
    action->setObjectName(Utf8(caption));
    view->addAction(action);
    return action;
  };
  clear_results_ = add(results_, kClearList);
  forget_posts_ = add(results_, kForgetPosts);
  clear_links_ = add(links_, kClearList);
}

QAction* MainWindow::MenuAction(ui::Table table, std::string_view caption) const {
  if (caption == kClearList) return table == ui::Table::kResults ? clear_results_ : clear_links_;
  if (caption == kForgetPosts && table == ui::Table::kResults) return forget_posts_;
  return nullptr;
}

void MainWindow::ShowRunDirectory(const QString& folder) {
  run_directory_label_->setText(Utf8("文件保存位置：") + folder);
}

QCheckBox* MainWindow::CheckBox(std::string_view form_name) const {
  auto it = checks_.find(form_name);
  return it == checks_.end() ? nullptr : it->second;
}

QComboBox* MainWindow::Choice(std::string_view form_name) const {
  auto it = choices_.find(form_name);
  return it == choices_.end() ? nullptr : it->second;
}

QLineEdit* MainWindow::Field(std::string_view form_name) const {
  auto it = fields_.find(form_name);
  return it == fields_.end() ? nullptr : it->second;
}

QPlainTextEdit* MainWindow::TextBox(std::string_view form_name) const {
  auto it = texts_.find(form_name);
  return it == texts_.end() ? nullptr : it->second;
}

QPushButton* MainWindow::Button(std::string_view form_name) const {
  auto it = buttons_.find(form_name);
  return it == buttons_.end() ? nullptr : it->second;
}

}  // namespace ferrowick::app
