// The skip rules, the repeated titles, 内容替换 and the rule health on the
// real window (offscreen): a scrape of the sample site's faulty corner, a
// login and 发帖测试 to the demo blog, with the requests the blog receives
// counted, the 状态 cells, the log and the status label read back.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/qt_text.h"
#include "app/replacement_table.h"
#include "demo-blog/demo_blog.h"
#include "posting_view.h"
#include "publish/login.h"
#include "publish/posting.h"
#include "sample_site.h"
#include "scrape/rule_table.h"
#include "text/codecs.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using sample_site::FaultyTitle;

constexpr char kPassword[] = "demo-Pa55";

std::string U(std::string_view text) { return text::TextToUtf8(text); }

int Count(const std::vector<std::string>& messages, const std::string& message) {
  int n = 0;
  for (const std::string& m : messages) n += m == message;
  return n;
}

class SkipRulesWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Start(0));
    demo_blog::Options options;
    options.password = kPassword;
    blog_ = std::make_unique<demo_blog::DemoBlog>(options);
    ASSERT_GT(blog_->Start(0), 0);
    CoreActions actions = DefaultCoreActions();
    const std::string site = blog_->SiteAddress();
    actions.load_account = [site](ui::Window& window, const std::filesystem::path&) {
      window.SetFieldText(ui::kFieldSite, site);
      window.SetFieldText(ui::kFieldAccount, "admin");
      window.SetFieldText(ui::kFieldPassword, text::Utf8ToText(kPassword));
    };
    actions.save_account = nullptr;
    actions.login = [this](publish::PublishContext& context) {
      const bool ok = publish::RunLogin(context);
      ++done_;
      WakeWindowThread();
      return ok;
    };
    actions.select_saved_category = nullptr;
    actions.posting = [this](publish::PublishContext& context) {
      publish::RunPosting(context);
      ++done_;
      WakeWindowThread();
    };
    program_ = std::make_unique<Program>(dir_.path(), std::move(actions));
    program_->Open();
    const QString root = QString::fromStdString(site_.Root());
    Field(ui::kFieldLinkPrefix)->setText(root);
  }
  void TearDown() override {
    ServeUntil([this] {
      return !program_->job_thread().IsRunning() &&
             program_->job_pool().State() == threads::PoolState::kClosed;
    });
    program_->RunExitRoutine();
    program_.reset();
    blog_.reset();
  }

  QLineEdit* Field(std::string_view name) { return window().Field(name); }
  MainWindow& window() { return program_->window(); }
  ui::Window& core() { return program_->core_window(); }
  std::vector<std::string> Messages() { return LogMessagesOf(core().LogText()); }

  // 开始采集 of `list` with `link_rule`, served until the job's last line.
  void Scrape(const std::string& list, const std::string& link_rule) {
    Field(ui::kFieldTarget)->setText(QString::fromStdString(site_.Root() + list));
    program_->link_rule().Set(link_rule);
    const int runs = Count(Messages(), "程序执行完毕");
    window().Button("按钮_开始任务")->click();
    ServeUntil([&] { return Count(Messages(), "程序执行完毕") > runs; });
  }
  void Click(const char* button) {
    const int before = done_;
    window().Button(button)->click();
    ServeUntil([&] { return done_ > before; });
  }

  sample_site::SampleSite site_;
  std::unique_ptr<demo_blog::DemoBlog> blog_;
  TempDir dir_;
  std::atomic<int> done_ = 0;
  std::unique_ptr<Program> program_;
};

// The 404 page and the page without the content marker are never sent; the
// two articles of one title are both stored, a second apart.
TEST_F(SkipRulesWindow, BrokenRowsAreHeldBackAndTheSameTitleIsStoredTwice) {
  Scrape(sample_site::kFaultyListPath, sample_site::kFaultyLinkRule);
  ASSERT_EQ(core().RowCount(ui::Table::kResults), sample_site::kFaultyArticles);
  EXPECT_EQ(
      Count(Messages(), "本次采集：链接 6，成功 4，标题为空 0，内容为空 1，页面错误 1，下载失败 0"),
      1);
  EXPECT_EQ(U(core().Cell(ui::Table::kResults, 1, 1)), FaultyTitle(2));  // the 404 page's own title
  Click("按钮_登录");
  Click("按钮5");

  EXPECT_EQ(blog_->SaveRequests().size(), 4u);
  EXPECT_EQ(ShownStatus(window(), sample_site::kFaultyMissingArticle - 1), "未发布：页面 404");
  EXPECT_EQ(ShownStatus(window(), sample_site::kFaultyNoContentArticle - 1), "未发布：内容为空");
  EXPECT_EQ(ShownStatus(window(), sample_site::kFaultyGoodArticle - 1), "已发布");
  const std::vector<std::string> messages = Messages();
  EXPECT_EQ(Count(messages, "跳过：页面不存在（页面 404）"), 1);
  EXPECT_EQ(Count(messages, "跳过：缺少正文标记的文章（内容为空）"), 1);
  EXPECT_EQ(Count(messages, "正在发布：" + FaultyTitle(sample_site::kFaultySameTitleFirst)), 2);
  const std::vector<demo_blog::Post> posts = blog_->Posts();
  ASSERT_EQ(posts.size(), 4u);
  // Last row first: 6, 5, then 4, the repeat of 5's title, a second later.
  EXPECT_EQ(posts[1].title, FaultyTitle(sample_site::kFaultySameTitleSecond));
  EXPECT_EQ(posts[2].title, FaultyTitle(sample_site::kFaultySameTitleFirst));
  EXPECT_NE(posts[1].postdate, posts[2].postdate);
  EXPECT_EQ(posts[0].postdate, posts[1].postdate);
  EXPECT_EQ(posts[3].postdate, posts[1].postdate);
}

// A site whose title marker is gone: the summary, 规则可能已失效 in the log and
// in the status label.
TEST_F(SkipRulesWindow, MarkersThatFindNothingSayTheRulesMayBeStale) {
  Field(scrape::RuleOf(&scrape::Rules::title_before).form_name)->setText("<h2 class=\"gone\">");
  Field(ui::kFieldPageCount)->setText("3");
  Scrape("/news/list.html", sample_site::kLinkRule);
  const std::string stale = "规则可能已失效：标题前标记“<h2 class=\"gone\">”没有找到 3/3 篇";
  const std::vector<std::string> messages = Messages();
  EXPECT_EQ(
      Count(messages, "本次采集：链接 3，成功 0，标题为空 3，内容为空 0，页面错误 0，下载失败 0"),
      1);
  EXPECT_EQ(Count(messages, stale), 1);
  EXPECT_EQ(window().StatusLabel()->text().toStdString(), stale);
}

// 内容替换 as a table: 添加 and typing write the rule's text, a loaded text
// fills the table, 删除 drops the current pair; the scrape's rows, and the
// posts, carry the replaced title and content.
TEST_F(SkipRulesWindow, TheReplacementTableIsTheRulesTextAndTheScrapeAppliesIt) {
  auto* table = window().findChild<QTableWidget*>(kReplacementTableName);
  auto* add = window().findChild<QPushButton*>(kAddReplacementName);
  auto* remove = window().findChild<QPushButton*>(kRemoveReplacementName);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(add, nullptr);
  ASSERT_NE(remove, nullptr);
  const std::string_view rule = scrape::RuleOf(&scrape::Rules::replacements).form_name;
  EXPECT_EQ(table->rowCount(), 0);

  add->click();
  table->item(0, 1)->setText(QString::fromUtf8("示例新闻网"));
  table->item(0, 2)->setText(QString::fromUtf8("本站"));
  add->click();
  table->item(1, 0)->setCheckState(Qt::Checked);
  table->item(1, 1)->setText(QString::fromUtf8("^同名文章"));
  table->item(1, 2)->setText(QString::fromUtf8("重名文章"));
  add->click();
  table->item(2, 1)->setText(QString::fromUtf8("短讯"));
  EXPECT_EQ(U(core().FieldText(rule)), "示例新闻网\t本站\nre:^同名文章\t重名文章\n短讯\t");
  table->setCurrentCell(2, 1);
  remove->click();
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_EQ(U(core().FieldText(rule)), "示例新闻网\t本站\nre:^同名文章\t重名文章");

  // A text set by name (a loaded rule set) fills the table.
  core().SetFieldText(rule, text::Utf8ToText("a\tb\nre:c+\td"));
  QCoreApplication::processEvents();
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(table->item(1, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(table->item(1, 1)->text().toStdString(), "c+");
  core().SetFieldText(rule, text::Utf8ToText("示例新闻网\t本站\nre:^同名文章\t重名文章"));
  QCoreApplication::processEvents();

  Scrape(sample_site::kFaultyListPath, sample_site::kFaultyLinkRule);
  const int first = sample_site::kFaultySameTitleFirst - 1;
  EXPECT_EQ(U(core().Cell(ui::Table::kResults, first, 1)), "重名文章：本周快讯");
  const std::string content = U(core().Cell(ui::Table::kResults, first, 2));
  EXPECT_NE(content.find("本站广告位招租，欢迎联系本站。"), std::string::npos) << content;
  EXPECT_EQ(content.find("示例新闻网"), std::string::npos) << content;
  Click("按钮_登录");
  Click("按钮5");
  bool stored = false;
  for (const demo_blog::Post& post : blog_->Posts()) {
    EXPECT_EQ(post.content.find("示例新闻网"), std::string::npos) << post.content;
    stored = stored || post.title == "重名文章：本周快讯";
  }
  EXPECT_TRUE(stored);
}

}  // namespace
}  // namespace ferrowick::app::testing
