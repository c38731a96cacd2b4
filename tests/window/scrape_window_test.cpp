// A scrape on the real window (offscreen) against the sample site: the rule
// imported through the import button's dialog, the start and stop buttons,
// the log box, both tables and the run-log file.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>

#include "app/qt_text.h"
#include "sample_site.h"
#include "scrape/messages.h"
#include "support/read_file.h"
#include "text/codecs.h"
#include "progress_watch.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using ui::Table;

// Serves the window's events until `done` holds or `limit` has passed.
bool ServeWithin(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

using ferrowick::testing::ReadFile;

class ScrapeWindow : public ::testing::Test {
 protected:
  explicit ScrapeWindow(sample_site::SiteOptions options = {}) : site_(std::move(options)) {}

  void SetUp() override {
    ASSERT_TRUE(site_.Start(0));
    OpenProgram(dir_.path());
    // Any message box is answered, and what it said kept, so that no test
    // can hang on one.
    QObject::connect(&dismiss_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown_text_ = box->text();
        shown_caption_ = box->windowTitle();
        box->accept();
      }
    });
    dismiss_.start(20);
  }
  // A new program on `run_directory`, its rule fields pointed at the site.
  void OpenProgram(const std::filesystem::path& run_directory) {
    program_ = std::make_unique<Program>(run_directory);
    program_->Open();
    const QString root = QString::fromStdString(site_.Root());
    Field(ui::kFieldTarget)->setText(root + "/news/list.html");
    Field(ui::kFieldLinkPrefix)->setText(root);
    Field(ui::kFieldImageReplacement)->setText("<img src=\"" + root + "/uploads");
  }
  void TearDown() override { CloseProgram(); }
  void CloseProgram() {
    // Let a run still going end before the window goes.
    ServeWithin([this] { return !program_->job_thread().IsRunning() && Closed(); });
    program_->RunExitRoutine();
    program_.reset();
  }

  bool Closed() { return program_->job_pool().State() == threads::PoolState::kClosed; }
  QLineEdit* Field(std::string_view name) { return program_->window().Field(name); }
  void Click(std::string_view button) { program_->window().Button(button)->click(); }
  ui::Window& core() { return program_->core_window(); }

  // The import button, with the dialog answered by typing `file`'s path.
  void ImportRule(const std::string& rule) {
    const std::filesystem::path file = dir_.path() / "link-rule.txt";
    std::ofstream(file, std::ios::binary) << rule;
    QFileDialog* dialog = program_->window().OpenFileDialog();
    QTimer::singleShot(0, [&] {
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromStdString(file.string()));
      static_cast<QDialog*>(dialog)->accept();
    });
    Click("按钮3");
    ASSERT_EQ(program_->link_rule().Get(), rule);
  }
  void ImportSampleRule() { ImportRule(ReadFile(std::filesystem::path(FERROWICK_SAMPLE_RULE))); }

  // The log box's lines without their "[time] " prefix.
  std::vector<text::Text> Messages() {
    std::vector<text::Text> out;
    const text::Text log = core().LogText();
    for (std::size_t start = 0; start < log.size();) {
      std::size_t end = log.find("\r\n", start);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(start, end - start);
      out.push_back(line.substr(line.find("] ") + 2));
      start = end + 2;
    }
    return out;
  }
  int Count(const text::Text& message) {
    int n = 0;
    for (const auto& m : Messages()) n += m == message;
    return n;
  }
  bool RunDone(int runs = 1) { return Count(text::Message(scrape::kJobDone)) == runs; }

  TempDir dir_;
  QTimer dismiss_;
  QString shown_text_, shown_caption_;
  sample_site::SampleSite site_;
  std::unique_ptr<Program> program_;
};

TEST_F(ScrapeWindow, NumberedPagesRunAndASecondRunAppends) {
  ImportSampleRule();
  Field(ui::kFieldPageCount)->setText("3");
  Click("按钮_开始任务");
  ASSERT_TRUE(ServeWithin([this] { return RunDone(); }));
  std::vector<text::Text> want = {text::Message(scrape::kJobStarted),
                                  text::Message(scrape::kLinksDone)};
  for (int id = 1; id <= 3; ++id) {
    want.push_back(text::Message(scrape::kArticleLine) +
                   text::Utf8ToText(sample_site::ArticleTitle(id)));
  }
  want.push_back(
      text::Utf8ToText("本次采集：链接 3，成功 3，标题为空 0，内容为空 0，页面错误 0，下载失败 0"));
  want.push_back(text::Message(scrape::kJobDone));
  EXPECT_EQ(Messages(), want);
  ASSERT_EQ(core().RowCount(Table::kLinks), 3);
  EXPECT_EQ(core().Cell(Table::kLinks, 2, 1), site_.Root() + "/news/article-3.html");
  // The file holds the log box's text as it was at the task's end.
  const std::string file = ReadFile(dir_.path() / "运行日志.txt");
  EXPECT_EQ(file, core().LogText().substr(0, file.size()));
  EXPECT_EQ(Messages().size() - 1, static_cast<size_t>(std::count(file.begin(), file.end(), '\n')));

  Click("按钮_开始任务");
  ASSERT_TRUE(ServeWithin([this] { return RunDone(2); }));
  EXPECT_EQ(core().RowCount(Table::kLinks), 6);
  EXPECT_EQ(core().RowCount(Table::kResults), 3 + 6);
  EXPECT_EQ(core().Cell(Table::kResults, 8, 0), "6");
  // GBK (1, 3) and UTF-8 (2) pages arrive as the same Chinese text; article 2
  // keeps the characters GBK lacks.
  for (int id = 1; id <= 3; ++id) {
    EXPECT_EQ(program_->window().Results()->model()->index(id - 1, 1).data().toString().toStdString(),
              sample_site::ArticleTitle(id));
  }
}

// The 选择器 page's controls: the links, the title and the whole nested
// content block by selectors, no link rule imported, GBK and UTF-8 pages.
TEST_F(ScrapeWindow, SelectorsOnTheirPageTakeTheWholeBlock) {
  const QString root = QString::fromStdString(site_.Root());
  Field(ui::kFieldTarget)->setText(root + "/blocks/list.html");
  Field("编辑框_链接选择器")->setText("ul.posts a.t");
  program_->window().Choice("组合框_标题取法")->setCurrentIndex(1);
  Field("编辑框_标题选择器")->setText("h1.headline");
  program_->window().Choice("组合框_内容取法")->setCurrentIndex(1);
  Field("编辑框_内容选择器")->setText("#article");
  Field("编辑框_移除元素")->setText("script, .share, .ad");
  Field("编辑框_图片属性")->setText("data-original");
  Click("按钮_开始任务");
  ASSERT_TRUE(ServeWithin([this] { return RunDone(); }));
  ASSERT_EQ(core().RowCount(Table::kResults), sample_site::kBlockArticles);
  for (int id = 1; id <= sample_site::kBlockArticles; ++id) {
    EXPECT_EQ(core().Cell(Table::kResults, id - 1, 1),
              text::Utf8ToText(sample_site::BlockArticleTitle(id)));
    EXPECT_EQ(core().Cell(Table::kResults, id - 1, 2),
              text::Utf8ToText(sample_site::BlockArticleContent(id, site_.Root())));
  }
  EXPECT_EQ(
      Count(text::Message(scrape::kLinkOffSite) + "http://other.invalid/blocks/posts/a-9.html"), 1);
}

// The Results rows are the scrape's article records: each keeps the address
// of its link and the answer's status beside the four cells the view shows,
// and 清空列表 drops the records with the rows.
TEST_F(ScrapeWindow, EachResultsRowIsTheRecordOfItsArticle) {
  ImportSampleRule();
  Field(ui::kFieldPageCount)->setText("2");
  Click("按钮_开始任务");
  ASSERT_TRUE(ServeWithin([this] { return RunDone(); }));
  ASSERT_EQ(core().RowCount(Table::kResults), 2);
  QAbstractItemModel* view = program_->window().Results()->model();
  ASSERT_EQ(view->columnCount(), 4);
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const std::optional<ui::Article> article = core().ArticleAt(row);
    ASSERT_TRUE(article);
    EXPECT_EQ(article->row, core().Cell(Table::kLinks, row, 0));
    EXPECT_EQ(article->source_url, core().Cell(Table::kLinks, row, 1));
    EXPECT_EQ(article->source_url, site_.Root() + sample_site::ArticlePath(row + 1));
    EXPECT_EQ(article->http_status, 200);
    EXPECT_EQ(article->outcome, "200 OK");
    EXPECT_EQ(FromText(article->row), view->index(row, 0).data().toString());
    EXPECT_EQ(FromText(article->title), view->index(row, 1).data().toString());
    EXPECT_EQ(FromText(article->content), view->index(row, 2).data().toString());
    EXPECT_EQ(view->index(row, 3).data().toString(), QString());
  }
  program_->window().MenuAction(Table::kResults, kClearList)->trigger();
  EXPECT_EQ(core().RowCount(Table::kResults), 0);
  EXPECT_FALSE(core().ArticleAt(0));
}

TEST_F(ScrapeWindow, MissingRuleShowsTheMessageBox) {
  Click("按钮_开始任务");
  ASSERT_TRUE(ServeWithin([this] { return RunDone(); }));
  EXPECT_EQ(shown_text_.toStdString(), "请先导入列表正则表达式");
  EXPECT_EQ(shown_caption_.toStdString(), "信息：");
  EXPECT_EQ(core().RowCount(Table::kLinks), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "运行日志.txt"));
}

// The window takes the run directory's lock that ferrowick-run takes: while
// another program holds it, 开始任务 says so in the status label and the log
// and starts nothing; a run takes it, and lets go of it once it has ended.
TEST_F(ScrapeWindow, AnotherRunOnTheDirectoryKeepsTheStartFromRunning) {
  ImportSampleRule();
  const std::filesystem::path lock_file = dir_.path() / ".ferrowick-run.lock";
  const int other = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  Click("按钮_开始任务");
  const text::Text said =
      text::Message("另一个运行正在使用运行目录：") + text::Utf8ToText(dir_.path().string());
  EXPECT_EQ(Messages(), std::vector<text::Text>{said});
  EXPECT_EQ(program_->window().StatusLabel()->text().toStdString(), text::TextToUtf8(said));
  EXPECT_FALSE(program_->window().StatusLabel()->isHidden());
  EXPECT_FALSE(program_->job_thread().IsRunning());
  EXPECT_EQ(site_.ListRequests(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "运行日志.txt"));

  // The other program ends: the start runs, holding the lock meanwhile.
  ASSERT_EQ(::flock(other, LOCK_UN), 0);
  Click("按钮_开始任务");
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE(ServeWithin([this] { return RunDone(); }));
  // Once the run is over the window lets go of it.
  ASSERT_TRUE(ServeWithin([&] { return ::flock(other, LOCK_EX | LOCK_NB) == 0; }));
  ::close(other);
}

TEST_F(ScrapeWindow, ThreadCountBelowOne) {
  ImportSampleRule();
  for (const char* count : {"0", "-3", "abc"}) {
    SCOPED_TRACE(count);
    Field(ui::kFieldThreadCount)->setText(count);
    const size_t before = Messages().size();
    Click("按钮_开始任务");
    ASSERT_TRUE(ServeWithin(
        [&] { return !program_->job_thread().IsRunning() && Messages().size() == before + 2; }));
    auto messages = Messages();
    EXPECT_EQ(messages[before], text::Message(scrape::kJobStarted));
    EXPECT_EQ(messages[before + 1], text::Message(scrape::kBadThreadCount));
  }
  EXPECT_EQ(site_.ListRequests(), 0);
}

// What one run leaves: both tables (read through the interface and through
// the views' models), the log's messages and the run-log file's messages.
struct RunResult {
  std::vector<std::vector<std::string>> links, results, shown_results;
  std::vector<text::Text> log, file;
};

std::vector<text::Text> FileMessages(const std::string& file) {
  std::vector<text::Text> out;
  for (const text::Text& line : text::Split(file, "\r\n")) out.push_back(line.substr(line.find("] ") + 2));
  return out;
}

sample_site::SiteOptions SeveralPages() {
  sample_site::SiteOptions options;
  options.list_pages = 3;
  options.articles_per_page = 7;
  options.delay_for = [](int id) { return (id * 7) % 5; };  // articles arrive out of order
  return options;
}

class ScrapeWindowThreads : public ScrapeWindow {
 protected:
  ScrapeWindowThreads() : ScrapeWindow(SeveralPages()) {}

  RunResult Run(const std::string& threads, const std::filesystem::path& run_directory) {
    CloseProgram();
    OpenProgram(run_directory);
    ImportSampleRule();
    Field(ui::kFieldPageCount)->setText("3");
    Field(ui::kFieldThreadCount)->setText(QString::fromStdString(threads));
    Click("按钮_开始任务");
    EXPECT_TRUE(ServeWithin([this] { return RunDone(); }, std::chrono::seconds(60)));
    RunResult result;
    for (int row = 0; row < core().RowCount(Table::kLinks); ++row) {
      result.links.push_back({core().Cell(Table::kLinks, row, 0), core().Cell(Table::kLinks, row, 1)});
    }
    QAbstractItemModel* shown = program_->window().Results()->model();
    for (int row = 0; row < core().RowCount(Table::kResults); ++row) {
      std::vector<std::string> cells, shown_cells;
      for (int column = 0; column < 3; ++column) {
        cells.push_back(core().Cell(Table::kResults, row, column));
        shown_cells.push_back(ToText(shown->index(row, column).data().toString()));
      }
      result.results.push_back(cells);
      result.shown_results.push_back(shown_cells);
    }
    result.log = Messages();
    result.file = FileMessages(ReadFile(run_directory / "运行日志.txt"));
    return result;
  }
};

TEST_F(ScrapeWindowThreads, SameTablesLogAndRunLogForEveryThreadCount) {
  constexpr int kArticles = 3 * 7;
  TempDir one_dir;
  const RunResult one = Run("1", one_dir.path());
  ASSERT_EQ(one.results.size(), static_cast<size_t>(kArticles));
  ASSERT_EQ(one.links.size(), static_cast<size_t>(kArticles));
  for (int id = 1; id <= kArticles; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(one.links[id - 1][0], std::to_string(id));
    EXPECT_EQ(one.results[id - 1][0], std::to_string(id));
    EXPECT_EQ(one.results[id - 1][1], text::Utf8ToText(sample_site::ArticleTitle(id)));
    EXPECT_FALSE(one.results[id - 1][2].empty());
  }
  EXPECT_EQ(one.shown_results, one.results);
  ASSERT_EQ(one.log.size(), static_cast<size_t>(kArticles + 4));  // with the summary line
  EXPECT_EQ(std::vector<text::Text>(one.log.begin(), one.log.end() - 1), one.file);

  for (const char* threads : {"5", "16"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    TempDir dir;
    const RunResult many = Run(threads, dir.path());
    EXPECT_EQ(many.links, one.links);
    EXPECT_EQ(many.results, one.results);
    EXPECT_EQ(many.shown_results, one.results);
    EXPECT_EQ(many.log, one.log);
    EXPECT_EQ(many.file, one.file);
  }
}

sample_site::SiteOptions SlowArticles() {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 10;
  options.delay_ms = 80;
  return options;
}

class ScrapeWindowSlow : public ScrapeWindow {
 protected:
  ScrapeWindowSlow() : ScrapeWindow(SlowArticles()) {}
};

TEST_F(ScrapeWindowSlow, StopDuringDownloadsThenStartAgain) {
  ImportSampleRule();
  Field(ui::kFieldThreadCount)->setText("1");
  Click("按钮_开始任务");
  ASSERT_TRUE(ServeWithin([this] { return core().RowCount(Table::kResults) >= 2; }));
  Click("按钮_线程结束");
  const int rows_at_stop = core().RowCount(Table::kResults);
  EXPECT_LT(rows_at_stop, 10);
  // The task stops too: its download in flight is aborted, it fills no
  // further row (the row on its way may stay, empty) and writes the run-log
  // file; the job writes nothing more.
  ASSERT_TRUE(
      ServeWithin([this] { return std::filesystem::exists(dir_.path() / "运行日志.txt"); }));
  const int rows_after_stop = core().RowCount(Table::kResults);
  EXPECT_LE(rows_after_stop, rows_at_stop + 1);
  EXPECT_EQ(Count(text::Message(scrape::kJobDone)), 0);
  Click("按钮_开始任务");  // accepted
  ASSERT_TRUE(ServeWithin([this] { return RunDone(); }));
  EXPECT_EQ(Count(text::Message(scrape::kJobStarted)), 2);
  EXPECT_EQ(core().RowCount(Table::kResults), rows_after_stop + 20);
}

sample_site::SiteOptions SlowerArticles() {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 8;
  options.delay_ms = 600;
  return options;
}

// Stop, then start again at once, with four downloads kept on their
// connections and the history on: the stopped run's task and helpers end
// before the new run writes its start line, so every row and line after that
// line is the new run's own.
class ScrapeWindowRestart : public ScrapeWindow {
 protected:
  ScrapeWindowRestart() : ScrapeWindow(SlowerArticles()) {}

  // Stops the first run with its downloads in flight and clicks start
  // `gap_ms` later (0: in the same event-loop turn).
  void RestartWithin(int gap_ms) {
    ImportSampleRule();
    Field(ui::kFieldThreadCount)->setText("4");
    Click("按钮_开始任务");
    ASSERT_TRUE(ServeWithin([this] { return core().RowCount(Table::kResults) >= 2; },
                            std::chrono::seconds(60)));
    Click("按钮_线程结束");
    if (gap_ms == 0) {
      Click("按钮_开始任务");
    } else {
      bool clicked = false;
      QTimer::singleShot(gap_ms, [&] {
        Click("按钮_开始任务");
        clicked = true;
      });
      ASSERT_TRUE(ServeWithin([&] { return clicked; }));
    }
    ASSERT_TRUE(ServeWithin([this] { return RunDone(); }, std::chrono::seconds(60)));
    ASSERT_EQ(Count(text::Message(scrape::kJobStarted)), 2);

    // The first run listed its 8 links; the second lists 8 more and fetches
    // all 16, in order.
    constexpr int kLinks = 16;
    ASSERT_EQ(core().RowCount(Table::kLinks), kLinks);
    std::vector<text::Text> want = {text::Message(scrape::kJobStarted),
                                    text::Message(scrape::kLinksDone)};
    for (int j = 1; j <= kLinks; ++j) {
      want.push_back(text::Message(scrape::kArticleLine) +
                     text::Utf8ToText(sample_site::ArticleTitle((j - 1) % 8 + 1)));
    }
    want.push_back(text::Utf8ToText(
        "本次采集：链接 16，成功 16，标题为空 0，内容为空 0，页面错误 0，下载失败 0"));
    want.push_back(text::Message(scrape::kJobDone));
    const std::vector<text::Text> lines = Messages();
    const auto second_start =
        std::find(lines.rbegin(), lines.rend(), text::Message(scrape::kJobStarted)).base() - 1;
    EXPECT_EQ(std::vector<text::Text>(second_start, lines.end()), want);

    // The Results rows: those of the stopped run (at most its 8, the last
    // one perhaps empty), then exactly the new run's 16, as a clean run fills
    // them.
    const int rows = core().RowCount(Table::kResults);
    const int old_rows = rows - kLinks;
    ASSERT_GE(old_rows, 0);
    EXPECT_LE(old_rows, 8);
    for (int row = 0; row < old_rows; ++row) {
      const text::Text id = core().Cell(Table::kResults, row, 0);
      if (id.empty() && row == old_rows - 1) continue;  // the row on its way at the stop
      EXPECT_EQ(id, text::Text(std::to_string(row + 1))) << row;
    }
    QAbstractItemModel* view = program_->window().Results()->model();
    for (int j = 1; j <= kLinks; ++j) {
      SCOPED_TRACE(j);
      const int row = old_rows + j - 1;
      EXPECT_EQ(core().Cell(Table::kResults, row, 0), text::Text(std::to_string(j)));
      EXPECT_EQ(view->index(row, 1).data().toString().toStdString(),
                sample_site::ArticleTitle((j - 1) % 8 + 1));
    }
  }
};

TEST_F(ScrapeWindowRestart, StartInTheStopsTurnKeepsTheStoppedRunOutOfTheNewRun) {
  RestartWithin(0);
}

TEST_F(ScrapeWindowRestart, StartAFewMsAfterTheStopKeepsTheStoppedRunOutOfTheNewRun) {
  RestartWithin(5);
}

}  // namespace
}  // namespace ferrowick::app::testing

namespace ferrowick::app::testing {
namespace {

sample_site::SiteOptions FiftyArticles() {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 50;
  return options;
}

class ScrapeWindowProgress : public ScrapeWindow {
 protected:
  ScrapeWindowProgress() : ScrapeWindow(FiftyArticles()) {}
};

// Over a scrape of 50 articles the bar counts the articles cut against the
// links found, only ever rising, and the caption shows the same figure; both
// go when the task ends.
TEST_F(ScrapeWindowProgress, BarRisesFromZeroToEveryArticleThenHides) {
  MainWindow& window = program_->window();
  QProgressBar* bar = window.Progress();
  EXPECT_TRUE(bar->isHidden());
  ProgressWatch watch(window);
  ImportSampleRule();
  Field(ui::kFieldThreadCount)->setText("5");
  Click("按钮_开始任务");
  ASSERT_TRUE(ServeWithin([this] { return RunDone(); }, std::chrono::seconds(60)));
  // The last figures may reach the window after the run's last line.
  ASSERT_TRUE(ServeWithin(
      [&] { return !watch.captions.isEmpty() && watch.captions.back() == "Ferrowick"; }));
  EXPECT_TRUE(bar->isHidden());
  ASSERT_EQ(core().RowCount(Table::kResults), 50);

  ASSERT_FALSE(watch.values.empty());
  EXPECT_EQ(watch.values.front(), std::pair(0, 50));
  EXPECT_EQ(watch.values.back(), std::pair(50, 50));
  for (std::size_t i = 1; i < watch.values.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(watch.values[i].second, 50);
    EXPECT_GE(watch.values[i].first, watch.values[i - 1].first);
  }
  ASSERT_GE(watch.captions.size(), 2);
  EXPECT_EQ(watch.captions.back(), "Ferrowick");
  EXPECT_EQ(watch.captions[watch.captions.size() - 2], QString::fromUtf8("Ferrowick — 50/50"));
  for (qsizetype i = 0; i + 1 < watch.captions.size(); ++i) {
    SCOPED_TRACE(watch.captions[i].toStdString());
    EXPECT_TRUE(watch.captions[i].startsWith(QString::fromUtf8("Ferrowick — ")));
    EXPECT_TRUE(watch.shown_with_caption[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(window.windowTitle(), "Ferrowick");
}

// Holds the site's first article answer until the test lets it go, so the
// test can edit the window while a run is certainly under way. The wait has a
// generous limit only so that a broken test cannot hang the suite.
struct ArticleGate {
  void Hold() {
    std::unique_lock lock(mutex);
    reached = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(60), [this] { return released; });
  }
  bool Reached() {
    std::lock_guard lock(mutex);
    return reached;
  }
  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false;
  bool released = false;
};

struct GateHolder {
  std::shared_ptr<ArticleGate> gate = std::make_shared<ArticleGate>();
};

sample_site::SiteOptions HeldFirstArticle(const std::shared_ptr<ArticleGate>& gate) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 3;
  options.delay_for = [gate](int) {
    gate->Hold();  // only the first answer waits; once released, none does
    return 0;
  };
  return options;
}

class ScrapeWindowHeld : protected GateHolder, public ScrapeWindow {
 protected:
  ScrapeWindowHeld() : ScrapeWindow(HeldFirstArticle(gate)) {}
};

// The rules a run uses are the fields as they stood at the start button:
// markers, image rewrite and thread count edited while its first article downloads
// change nothing of that run (with one download thread the first answer is
// the first row's), and the next run uses the edited ones.
TEST_F(ScrapeWindowHeld, AFieldEditedDuringARunWaitsForTheNextRun) {
  ImportSampleRule();
  Field(ui::kFieldThreadCount)->setText("1");
  Click("按钮_开始任务");
  ASSERT_TRUE(ServeWithin([this] { return gate->Reached(); }));
  Field(ui::kFieldTitleBefore)->setText("<h9>");
  Field(ui::kFieldContentBefore)->setText("<nowhere>");
  Field(ui::kFieldImagePath)->setText("<img");
  Field(ui::kFieldThreadCount)->setText("0");
  gate->Release();
  ASSERT_TRUE(ServeWithin([this] { return RunDone(); }));

  const int rows = core().RowCount(Table::kResults);
  ASSERT_GT(rows, 0);
  EXPECT_EQ(core().RowCount(Table::kLinks), rows);
  for (int row = 0; row < rows; ++row) {
    SCOPED_TRACE(row);
    const text::Text link = core().Cell(Table::kLinks, row, 1);
    EXPECT_TRUE(link.starts_with(site_.Root() + "/news/article-")) << link;
    const int id = std::stoi(link.substr(link.rfind('-') + 1));
    EXPECT_EQ(core().Cell(Table::kResults, row, 1),
              text::Utf8ToText(sample_site::ArticleTitle(id)));
    EXPECT_FALSE(core().Cell(Table::kResults, row, 2).empty());
  }
  EXPECT_EQ(Count(text::Message(scrape::kBadThreadCount)), 0);

  // The next run takes the edited fields: thread count 0 ends it at once.
  Click("按钮_开始任务");
  ASSERT_TRUE(ServeWithin([this] {
    return !program_->job_thread().IsRunning() &&
           Count(text::Message(scrape::kBadThreadCount)) == 1;
  }));
  Field(ui::kFieldThreadCount)->setText("1");
  Click("按钮_开始任务");
  ASSERT_TRUE(ServeWithin([this] { return RunDone(2); }));
  // That run fetches the first run's links again beside its own.
  EXPECT_EQ(core().RowCount(Table::kResults), 3 * rows);
  for (int row = rows; row < core().RowCount(Table::kResults); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(core().Cell(Table::kResults, row, 1), "");  // "<h9>" is on no page
    EXPECT_EQ(core().Cell(Table::kResults, row, 2), "");
  }
}

}  // namespace
}  // namespace ferrowick::app::testing
