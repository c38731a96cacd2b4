// The rule tester on the real window (offscreen) against the sample site: the
// 测试规则 button, its dialog with the links, title and content found or the
// failure of each step, and that a trial leaves the tables and files alone.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>

#include <httplib.h>

#include <chrono>
#include <mutex>

#include "app/qt_text.h"
#include "app/rule_test_dialog.h"
#include "sample_site.h"
#include "scrape/article.h"
#include "scrape/rule_table.h"
#include "support/closed_port.h"
#include "text/codecs.h"
#include "text/text.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using ui::Table;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Each number lets the first test tell things apart. Twelve links on the first list page exceed
// the ten the dialog lists, so the count (12) and the listed links (10) differ. The second list
// page exists so that a trial reading past the first one would leave another path in paths_.
sample_site::SiteOptions TwoPagesOfTwelve() {
  sample_site::SiteOptions options;
  options.list_pages = 2;
  options.articles_per_page = 12;
  return options;
}

using ferrowick::testing::ClosedPort;

class RuleTestWindow : public ::testing::Test {
 public:
  void SetUp() override {
    // Set before the site starts, so that the first request is recorded too. The logger runs on
    // the server's side while the test reads paths_, hence the lock.
    site_.server().set_logger([this](const httplib::Request& request, const httplib::Response&) {
      std::lock_guard lock(mutex_);
      paths_.push_back(request.path);
    });
    ASSERT_TRUE(site_.Start(0));
    program_ = std::make_unique<Program>(dir_.path());
    program_->Open();
    PointAt(site_.Root());
    program_->link_rule().Set(sample_site::kLinkRule);
    // RunTrial expects the button to be visible, and a widget on a tab page that is not current is
    // not.
    program_->window().Tabs()->setCurrentIndex(1);
  }
  // Also called by hand between the cases below, which need the old program gone before its
  // directory is emptied. Resetting an empty pointer again is harmless.
  void TearDown() override { program_.reset(); }

  // The three fields must agree on one root. The image replacement has no closing quote because it
  // stands in for the opening of a tag only: `<img src="/uploads/a.jpg"` becomes `<img src="` +
  // root + `/uploads/a.jpg"`.
  void PointAt(const std::string& root) {
    Field(ui::kFieldTarget)->setText(Utf8(root + "/news/list.html"));
    Field(ui::kFieldLinkPrefix)->setText(Utf8(root));
    Field(ui::kFieldImageReplacement)->setText(Utf8("<img src=\"" + root + "/uploads"));
  }

  QLineEdit* Field(std::string_view name) { return program_->window().Field(name); }

  // Clicks 测试规则 and serves the window until the trial's dialog is up.
  RuleTestDialog* RunTrial() {
    QPushButton* button = program_->window().Button("按钮_测试规则");
    EXPECT_TRUE(button->isVisible());
    button->click();
    // click() runs its slots before it returns, so the trial must be under way here. Were it not,
    // the wait below would end at once and the dialog would be read too early.
    EXPECT_TRUE(program_->rule_tester().Running());
    ServeUntil([this] { return !program_->rule_tester().Running(); });
    RuleTestDialog* dialog = program_->rule_tester().Dialog();
    EXPECT_TRUE(dialog->isVisible());
    return dialog;
  }

  template <typename Control>
  static QString Shown(RuleTestDialog* dialog, const char* name) {
    // A missing control fails the test by name and yields an empty string, so the caller's
    // comparison fails as well instead of reading through null.
    auto* control = dialog->findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    if (control == nullptr) return {};
    // The branch has to be chosen at compile time: QPlainTextEdit has no text(), while QLabel and
    // QLineEdit have no toPlainText().
    if constexpr (std::is_same_v<Control, QPlainTextEdit>) return control->toPlainText();
    else return control->text();
  }

  // The trial changed no table and wrote no file; each of its log lines
  // starts with "测试：".
  void ExpectNothingWritten() {
    ui::Window& core = program_->core_window();
    EXPECT_EQ(core.RowCount(Table::kLinks), 0);
    EXPECT_EQ(core.RowCount(Table::kResults), 0);
    // Holds only while the window is still open, since closing it saves user.ini.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << "no run log, no account file";
    const QStringList lines = FromText(core.LogText()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
      SCOPED_TRACE(line.toStdString());
      // For "[time] 测试：x" the bracket is at 5, so the comparison starts at 7, just past the blank.
      EXPECT_TRUE(line.mid(line.indexOf("] ") + 2).startsWith(QString::fromUtf8("测试：")));
    }
  }

  // Returns a copy, so the caller can loop over it without holding the lock.
  std::vector<std::string> Paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }

  TempDir dir_;
  // Must stay above site_, which is built from it: members are initialized in the order they are
  // declared. The content test also uses it to work out the article's expected text.
  sample_site::SiteOptions options_ = TwoPagesOfTwelve();
  sample_site::SampleSite site_{options_};
  std::unique_ptr<Program> program_;
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

// 自动 for the title, the content and the links: the dialog proposes the
// selectors, and 生成规则 switches the rule controls to them.
TEST_F(RuleTestWindow, GenerateRulesSwitchesTheRulesToTheProposedSelectors) {
  ui::Window& core = program_->core_window();
  const auto form = [](text::Text scrape::Rules::*member) {
    return scrape::RuleOf(member).form_name;
  };
  core.SetChoiceIndex(form(&scrape::Rules::title_by), 2);     // 自动
  core.SetChoiceIndex(form(&scrape::Rules::content_by), 2);   // 自动
  core.SetChoiceIndex(form(&scrape::Rules::link_method), 1);  // 自动
  program_->link_rule().Set("");
  RuleTestDialog* dialog = RunTrial();
  EXPECT_EQ(Shown<QLabel>(dialog, "标签_测试结果"), QString::fromUtf8("规则测试通过"));
  EXPECT_EQ(Shown<QLineEdit>(dialog, "编辑框_测试标题"), Utf8(sample_site::ArticleTitle(1)));
  EXPECT_EQ(Shown<QLineEdit>(dialog, "编辑框_建议标题选择器"), "h1.article-title");
  EXPECT_EQ(Shown<QLineEdit>(dialog, "编辑框_建议内容选择器"), "div.article-content");
  auto* generate = dialog->findChild<QPushButton*>(QString::fromUtf8("按钮_生成规则"));
  ASSERT_NE(generate, nullptr);
  ASSERT_TRUE(generate->isEnabled());
  ExpectNothingWritten();

  generate->click();
  EXPECT_EQ(core.FieldText(form(&scrape::Rules::title_selector)), "h1.article-title");
  EXPECT_EQ(core.FieldText(form(&scrape::Rules::content_selector)), "div.article-content");
  EXPECT_EQ(core.ChoiceIndex(form(&scrape::Rules::title_by)), 1);     // 选择器
  EXPECT_EQ(core.ChoiceIndex(form(&scrape::Rules::content_by)), 1);   // 选择器
  EXPECT_EQ(core.ChoiceIndex(form(&scrape::Rules::link_method)), 1);  // as it was
}

// With selectors, the dialog shows each selector's match count and its first
// match; with the markers that row stays hidden.
TEST_F(RuleTestWindow, SelectorsShowTheirMatches) {
  const std::string root = site_.Root();
  Field(ui::kFieldTarget)->setText(Utf8(root + "/blocks/list.html"));
  Field("编辑框_链接选择器")->setText("ul.posts a.t");
  program_->window().Choice("组合框_标题取法")->setCurrentIndex(1);
  Field("编辑框_标题选择器")->setText("h1");
  program_->window().Choice("组合框_内容取法")->setCurrentIndex(1);
  Field("编辑框_内容选择器")->setText("#article");
  RuleTestDialog* dialog = RunTrial();
  EXPECT_EQ(Shown<QLabel>(dialog, "标签_测试结果"), QString::fromUtf8("规则测试通过"));
  EXPECT_EQ(Shown<QLabel>(dialog, "标签_测试链接数"), "3");
  auto* box = dialog->findChild<QPlainTextEdit*>(QString::fromUtf8("编辑框_测试选择器"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  const QStringList lines = box->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], Utf8("链接选择器：5 个，第一个：<a class=\"t\" href=\"a-1.html\">一</a>"));
  EXPECT_EQ(lines[1], Utf8("标题选择器：1 个，第一个：<h1 class=\"headline\">" +
                           sample_site::BlockArticleTitle(1) + "</h1>"));
  EXPECT_TRUE(lines[2].startsWith(Utf8("内容选择器：1 个，第一个：<div id=\"article\"")));
  EXPECT_TRUE(Shown<QPlainTextEdit>(dialog, "编辑框_测试内容")
                  .contains(Utf8("src=\"" + root + "/static/blank.gif\"")));
}

TEST_F(RuleTestWindow, SampleSiteShowsLinksTitleAndContent) {
  RuleTestDialog* dialog = RunTrial();
  const std::string root = site_.Root();
  EXPECT_EQ(Shown<QLabel>(dialog, "标签_测试结果"), QString::fromUtf8("规则测试通过"));
  EXPECT_EQ(Shown<QLabel>(dialog, "标签_测试链接数"), "12");
  QStringList first_ten;
  for (int id = 1; id <= 10; ++id) first_ten << Utf8(root + sample_site::ArticlePath(id));
  EXPECT_EQ(Shown<QPlainTextEdit>(dialog, "编辑框_测试链接"), first_ten.join('\n'));
  EXPECT_EQ(Shown<QLineEdit>(dialog, "编辑框_测试标题"), Utf8(sample_site::ArticleTitle(1)));
  EXPECT_FALSE(
      dialog->findChild<QPlainTextEdit*>(QString::fromUtf8("编辑框_测试选择器"))->isVisible());

  // The content as the scrape cuts it, rewrites included, to 2,000 characters.
  const text::Text whole = scrape::RewriteImages(
      scrape::RewriteDownloads(text::Utf8ToText(sample_site::ArticleContent(1, options_)), root),
      "<img src=\"/uploads", text::Utf8ToText("<img src=\"" + root + "/uploads"));
  ASSERT_GT(FromText(whole).size(), 2000);
  const QString content = Shown<QPlainTextEdit>(dialog, "编辑框_测试内容");
  EXPECT_EQ(content, FromText(whole.substr(0, text::CharactersLength(whole, 2000))));
  EXPECT_TRUE(content.contains(Utf8("<img src=\"" + root + "/uploads")));

  // Rendered without following anything: the images it names are not
  // fetched, a link opens nothing.
  auto* rendered = dialog->findChild<QTextBrowser*>(QString::fromUtf8("浏览框_测试内容"));
  ASSERT_NE(rendered, nullptr);
  EXPECT_TRUE(rendered->isReadOnly());
  EXPECT_FALSE(rendered->openLinks());
  EXPECT_FALSE(rendered->openExternalLinks());
  dialog->findChild<QTabWidget*>()->setCurrentWidget(rendered);
  rendered->document()->adjustSize();
  QCoreApplication::processEvents();
  EXPECT_FALSE(rendered->toPlainText().isEmpty());
  EXPECT_FALSE(rendered->loadResource(QTextDocument::ImageResource,
                                      QUrl(Utf8(root + "/uploads/2026/12/photo-1.jpg")))
                   .isValid());
  for (const std::string& path : Paths()) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(path == "/news/list.html" || path == sample_site::ArticlePath(1));
  }
  EXPECT_EQ(site_.ArticleRequests(), 1);
  ExpectNothingWritten();
}

// The 内容替换 pairs typed on their page: the dialog shows the title and the
// content replaced, and how many pairs found something.
TEST_F(RuleTestWindow, TheReplacementPairsShowInTheResult) {
  EXPECT_EQ(Shown<QLabel>(RunTrial(), "标签_测试替换"), QString::fromUtf8("无"));
  program_->core_window().SetFieldText(
      scrape::RuleOf(&scrape::Rules::replacements).form_name,
      text::Utf8ToText("示例新闻\t本站新闻\nre:第(\\d+)篇\t第$1期\n没有这段\t"));
  RuleTestDialog* dialog = RunTrial();
  EXPECT_EQ(Shown<QLabel>(dialog, "标签_测试替换"), QString::fromUtf8("3 对，有替换的 2 对"));
  EXPECT_EQ(Shown<QLineEdit>(dialog, "编辑框_测试标题"),
            QString::fromUtf8("本站新闻：采集测试第1期"));
  const QString content = Shown<QPlainTextEdit>(dialog, "编辑框_测试内容");
  EXPECT_TRUE(content.contains(QString::fromUtf8("这是第1期示例文章的正文")))
      << content.toStdString();
}

// Each step that fails says so in plain words, in the dialog and the log.
TEST_F(RuleTestWindow, EachFailingStepShowsItsText) {
  struct Case {
    const char* name;
    // Changes one thing in an otherwise working setup, so the outcome can be put down to that
    // change.
    std::function<void(RuleTestWindow&)> set_up;
    const char* expected;  // the start of the dialog's outcome
  };
  const Case cases[] = {
      {"unreachable site",
       [](RuleTestWindow& t) {
         t.PointAt("http://127.0.0.1:" + std::to_string(ClosedPort()));
       },
       "列表页无法访问：711 发送请求失败!"},
      {"list page answers 404",
       [](RuleTestWindow& t) { t.Field(ui::kFieldTarget)->setText(Utf8(t.site_.Root() + "/no")); },
       "列表页无法访问：404 Not Found"},
      {"rule the regex engine refuses",
       [](RuleTestWindow& t) { t.program_->link_rule().Set("<a href=\"(/news/"); },
       "链接规则不是有效的正则表达式，无法使用"},
      {"rule matching nothing",
       [](RuleTestWindow& t) { t.program_->link_rule().Set("<b href=\"([^\"]+)\""); },
       "链接规则在列表页中没有匹配到任何链接"},
      {"no rule imported", [](RuleTestWindow& t) { t.program_->link_rule().Set(""); },
       "请先导入列表正则表达式"},
      {"title marker missing",
       [](RuleTestWindow& t) { t.Field(ui::kFieldTitleBefore)->setText("<h9>"); },
       "标题前标记在文章页中没有找到：<h9>"},
      {"content end marker missing",
       [](RuleTestWindow& t) { t.Field(ui::kFieldContentAfter)->setText("</never>"); },
       "内容后标记在前标记之后没有找到：</never>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    // Each case starts from an empty directory and a new log, because ExpectNothingWritten looks
    // at everything in both. The site keeps running throughout.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    program_ = std::make_unique<Program>(dir_.path());
    program_->Open();
    PointAt(site_.Root());
    program_->link_rule().Set(sample_site::kLinkRule);
    program_->window().Tabs()->setCurrentIndex(1);
    // Comes after the working values, which would otherwise overwrite the case's change.
    c.set_up(*this);
    RuleTestDialog* dialog = RunTrial();
    const QString outcome = Shown<QLabel>(dialog, "标签_测试结果");
    EXPECT_TRUE(outcome.startsWith(QString::fromUtf8(c.expected))) << outcome.toStdString();
    // The outcome may run over several lines, so only its first is looked for in the log.
    EXPECT_TRUE(FromText(program_->core_window().LogText())
                    .contains(QString::fromUtf8("测试：") + outcome.split('\n').front()));
    ExpectNothingWritten();
  }
}

// A second click while a trial runs starts nothing.
TEST_F(RuleTestWindow, ClickDuringATrialDoesNothing) {
  QPushButton* button = program_->window().Button("按钮_测试规则");
  button->click();
  // No events are served between the click and this call. The single list request counted below
  // shows that the refused start was not queued for later either.
  EXPECT_FALSE(program_->rule_tester().Start());
  ServeUntil([this] { return !program_->rule_tester().Running(); });
  EXPECT_EQ(site_.ListRequests(), 1);
  EXPECT_TRUE(program_->rule_tester().Start());
  // The second trial is waited for as well, so that its request is counted and it is over before
  // TearDown.
  ServeUntil([this] { return !program_->rule_tester().Running(); });
  EXPECT_EQ(site_.ListRequests(), 2);
}

}  // namespace
}  // namespace ferrowick::app::testing
