// The real window (offscreen) against the demo blog in emlog pro mode, with
// 博客类型 set to emlog pro: 登录 lists the blog's categories, 发帖测试 posts
// the Results rows with the chosen category, a refused key or a closed API
// shows the blog's reason, 图片上传到博客 puts the images into the blog, and
// 跳过已发布 keeps a second run from posting again.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/table_feed.h"
#include "demo-blog/demo_blog.h"
#include "publish/blog_runs.h"
#include "sample_site.h"
#include "text/codecs.h"
#include "ui/blog_kind.h"
#include "window_fixture.h"
#include "posting_view.h"

namespace ferrowick::app::testing {
namespace {

// The key the demo blog is set up with, and the one Start types unless a test passes another to
// have it refused.
constexpr char kKey[] = "0123456789abcdef0123456789abcdef";


class ProBlogWindow : public ::testing::Test {
 protected:
  // The program goes first: its actions use this fixture and talk to the blog. Leaving it to the
  // destructor would end done_, declared last, before the program whose actions count in it.
  void TearDown() override {
    program_.reset();
    blog_.reset();
  }

  // Starts the blog, then the program with the blog's address and `key` in
  // its fields and 博客类型 set to emlog pro.
  void Start(const std::string& key = kKey) {
    demo_blog::Options options;
    options.pro = true;
    options.api_key = kKey;
    options.demo_article = false;
    blog_ = std::make_unique<demo_blog::DemoBlog>(options);
    ASSERT_GT(blog_->Start(0), 0);
    CoreActions actions = DefaultCoreActions();
    const std::string site = blog_->SiteAddress();
    // Site and key are captured by value because the action outlives Start's locals. The account
    // stays empty: the key in the password field is enough for this login.
    actions.load_account = [site, key](ui::Window& window, const std::filesystem::path&) {
      window.SetFieldText(ui::kFieldSite, site);
      window.SetFieldText(ui::kFieldAccount, "");
      window.SetFieldText(ui::kFieldPassword, key);
    };
    actions.save_account = nullptr;  // the key stays out of the Secret Service here
    // A failed login counts as ended too, or Click would wait forever in the refused cases. The
    // count goes up before the wake, so the woken window thread sees the new value when it tests
    // its condition.
    actions.login = [this](publish::PublishContext& context) {
      const bool ok = publish::RunBlogLogin(context);
      ++done_;
      WakeWindowThread();
      return ok;
    };
    actions.posting = [this](publish::PublishContext& context) {
      publish::RunBlogPosting(context);
      ++done_;
      WakeWindowThread();
    };
    // The actions are moved into the program, so every replacement has to be made above this line.
    program_ = std::make_unique<Program>(dir_.path(), std::move(actions));
    program_->Open();
    window().findChild<QComboBox*>(QString::fromUtf8("组合框_博客类型"))->setCurrentIndex(1);
    ASSERT_EQ(ui::SelectedBlogKind(program_->core_window()), ui::BlogKind::kEmlogPro);
  }

  // The count is taken before the click; taken after it, a run that had already ended would be
  // missed and the wait would not finish.
  void Click(const char* button) {
    const int before = done_;
    window().Button(button)->click();
    ServeUntil([&] { return done_ > before; });
  }
  void LogIn() { Click("按钮_登录"); }
  void Post() { Click("按钮5"); }

  void AddResult(const std::string& title, const std::string& content) {
    ui::Window& core = program_->core_window();
    const int row = core.AppendRow(ui::Table::kResults);
    core.SetCell(ui::Table::kResults, row, 0, std::to_string(row + 1));
    core.SetCell(ui::Table::kResults, row, 1, text::Utf8ToText(title));
    core.SetCell(ui::Table::kResults, row, 2, text::Utf8ToText(content));
  }
  std::string Status(int row) { return ShownStatus(window(), row); }
  std::vector<std::string> LogMessages() {
    return LogMessagesOf(program_->core_window().LogText());
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const demo_blog::Post& post : blog_->Posts()) titles.push_back(post.title);
    return titles;
  }
  std::string Label() { return window().StatusLabel()->text().toStdString(); }
  MainWindow& window() { return program_->window(); }

  TempDir dir_;
  std::unique_ptr<demo_blog::DemoBlog> blog_;
  std::unique_ptr<Program> program_;
  std::atomic<int> done_ = 0;
};

TEST_F(ProBlogWindow, TheLoginListsTheCategoriesAndThePostingUsesTheChosenOne) {
  Start();
  LogIn();
  EXPECT_EQ(Label(), "登录成功");
  QComboBox* categories = window().Categories();
  ASSERT_EQ(categories->count(), 3);
  EXPECT_EQ(categories->itemText(0), "1");
  EXPECT_EQ(categories->itemText(2), "3");
  // Index 2 is category 3, the sort expected of each post below.
  categories->setCurrentIndex(2);

  for (const char* title : {"一", "二", "三"}) AddResult(title, std::string("<p>") + title + "</p>");
  Post();
  // Rows are posted from the last to the first, so row 2 becomes id 1 and row 0 becomes id 3, as
  // the status cells show.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"三", "二", "一"}));
  for (const demo_blog::Post& post : blog_->Posts()) {
    EXPECT_EQ(post.sort, 3);
    // One run gives all its posts the same publish time.
    EXPECT_EQ(post.postdate, blog_->Posts()[0].postdate);
    EXPECT_FALSE(post.draft);
  }
  EXPECT_EQ(Status(0), "已发布 (id 3)");
  EXPECT_EQ(Status(2), "已发布 (id 1)");
  EXPECT_EQ(LogMessages().back(), "所有文章发布完成~！");
}

// After 发帖测试 each row's outcome is on screen: the 状态 column lies inside
// the Results view (also once the rows need a vertical scroll bar), wide
// enough for its texts in the window's font, and a status cell's tooltip is
// its whole text.
TEST_F(ProBlogWindow, AfterAPostingTheStatusColumnIsInViewWithTheWholeTextInItsTooltip) {
  Start();
  LogIn();
  constexpr int kRows = 30;
  constexpr int kRefused = 7;  // an empty content: held back, never sent
  for (int i = 0; i < kRows; ++i) {
    AddResult("文章" + std::to_string(i + 1), i == kRefused ? "" : "<p>正文</p>");
  }
  Post();
  window().Feed(ui::Table::kResults)->Refresh();
  QCoreApplication::processEvents();

  QTreeView* view = window().Results();
  ASSERT_EQ(view->model()->rowCount(), kRows);
  EXPECT_TRUE(view->verticalScrollBar()->isVisible());
  const QHeaderView* header = view->header();
  const int left = header->sectionViewportPosition(ui::kResultsStatusColumn);
  EXPECT_GE(left, 0);
  EXPECT_LE(left + header->sectionSize(ui::kResultsStatusColumn), view->viewport()->width());
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);  // nothing to scroll to sideways

  // The item view styles draw a cell's text inside this margin on each side.
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const QFontMetrics metrics(view->font());
  int next_id = 1;  // the blog numbers its articles in the order they come, last row first
  for (int row = kRows - 1; row >= 0; --row) {
    SCOPED_TRACE(row);
    const QModelIndex cell = view->model()->index(row, ui::kResultsStatusColumn);
    const std::string want =
        row == kRefused ? "未发布：内容为空" : "已发布 (id " + std::to_string(next_id++) + ")";
    EXPECT_EQ(cell.data().toString().toStdString(), want);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString().toStdString(), want);
    EXPECT_LE(metrics.horizontalAdvance(cell.data().toString()) + 2 * margin,
              view->columnWidth(ui::kResultsStatusColumn));
  }
}

TEST_F(ProBlogWindow, ADraftRunStoresDrafts) {
  Start();
  LogIn();
  window().CheckBox(ui::kCheckDrafts)->setChecked(true);
  AddResult("草稿", "<p>稿</p>");
  Post();
  ASSERT_EQ(blog_->Posts().size(), 1u);
  EXPECT_TRUE(blog_->Posts()[0].draft);
  EXPECT_EQ(Status(0), "草稿 (id 1)");
}

TEST_F(ProBlogWindow, AWrongKeyOrAClosedApiShowsTheReasonAndPostsNothing) {
  struct Case {
    const char* name;
    std::string key;
    bool api_enabled;
    std::string reason;
  };
  for (const Case& c : std::vector<Case>{{"wrong key", "ffffffffffffffffffffffffffffffff", true,
                                          "auth error"},
                                         {"API switched off", kKey, false, "api is closed"}}) {
    SCOPED_TRACE(c.name);
    Start(c.key);
    blog_->SetApiEnabled(c.api_enabled);
    LogIn();
    EXPECT_FALSE(window().StatusLabel()->isHidden());
    EXPECT_EQ(Label(), c.reason);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{c.reason}));
    EXPECT_EQ(window().Categories()->count(), 0);
    // The failed login left no login to post with: no article_post goes out.
    AddResult("不发", "<p>x</p>");
    Post();
    EXPECT_TRUE(blog_->Posts().empty());
    for (const demo_blog::ApiRequest& call : blog_->ApiRequests()) {
      EXPECT_NE(call.api, "article_post");
    }
    EXPECT_EQ(Status(0), "");
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{c.reason, "请先登录"}));
    program_.reset();
  }
}

TEST_F(ProBlogWindow, TheImageBoxPutsTheArticlesImagesIntoTheBlog) {
  // A second server holds the original image, so the program has something to fetch before it
  // uploads.
  sample_site::SampleSite site;
  ASSERT_TRUE(site.Start());
  Start();
  LogIn();
  QCheckBox* images = window().CheckBox(ui::kCheckUploadImages);
  ASSERT_NE(images, nullptr);
  images->setChecked(true);
  const std::string original = site.Root() + "/uploads/2026/12/photo-1.jpg";
  AddResult("有图", "<p><img src=\"" + original + "\" alt=\"图\"></p>");
  Post();
  ASSERT_EQ(blog_->Uploads().size(), 1u);
  ASSERT_EQ(blog_->Posts().size(), 1u);
  // Only the address in src changes, to the one the blog gave the upload; the alt text and the
  // markup around it stay.
  EXPECT_EQ(blog_->Posts()[0].content,
            "<p><img src=\"" + blog_->Uploads()[0].url + "\" alt=\"图\"></p>");
}

TEST_F(ProBlogWindow, WithSkipPostedASecondRunPostsNothingAlreadyTaken) {
  Start();
  LogIn();
  window().CheckBox(ui::kCheckSkipPosted)->setChecked(true);
  AddResult("甲", "<p>甲</p>");
  AddResult("乙", "<p>乙</p>");
  Post();
  ASSERT_EQ(Titles(), (std::vector<std::string>{"乙", "甲"}));
  // The second run meets 丙, 乙, 甲 in that order: it posts the new row and skips the other two, so 丙
  // lands behind the posts of the first run.
  AddResult("丙", "<p>丙</p>");
  Post();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"乙", "甲", "丙"}));
  const std::vector<std::string> log = LogMessages();
  // Stepping back four from the end needs at least four lines. The lines before them belong to the
  // login and the first run.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"正在发布：丙", "已发布，跳过：乙", "已发布，跳过：甲",
                                      "所有文章发布完成~！"}));
}

}  // namespace
}  // namespace ferrowick::app::testing
