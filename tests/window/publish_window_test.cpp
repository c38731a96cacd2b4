// Logging in and posting on the real window (offscreen) against the demo
// blog on loopback: the login and posting buttons, the status label, the
// category box, the Results table and the log box.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "account/account_file.h"
#include "account/profile_file.h"
#include "account/rule_file.h"
#include "app/qt_text.h"
#include "demo-blog/demo_blog.h"
#include "posting_view.h"
#include "progress_watch.h"
#include "publish/fixture_blog.h"
#include "publish/login.h"
#include "publish/post_body.h"
#include "publish/posting.h"
#include "sample_images.h"
#include "sample_site.h"
#include "support/closed_port.h"
#include "text/codecs.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

constexpr char kPassword[] = "demo-Pa55";
constexpr char kChromeAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/87.0.4280.66 Safari/537.36";

std::string U(std::string_view text) { return text::TextToUtf8(text); }

using ferrowick::testing::ClosedPort;

std::vector<std::string> Titles(const std::vector<demo_blog::Post>& posts) {
  std::vector<std::string> titles;
  for (const demo_blog::Post& post : posts) titles.push_back(post.title);
  return titles;
}

class PublishWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    program_.reset();
    blog_.reset();
  }

  // Starts the blog, then the program with the blog's address, the account
  // and `password` in its fields as the Account file would have put them.
  void Start(demo_blog::Options options = {}, std::string password = kPassword,
             bool save_account = false) {
    if (options.password.empty()) options.password = kPassword;
    blog_ = std::make_unique<demo_blog::DemoBlog>(options);
    ASSERT_GT(blog_->Start(0), 0);
    StartProgram(blog_->SiteAddress(), password, save_account);
  }

  // A login is done when it failed, or else when the saved category has been
  // looked for among those it listed.
  void CountLogins(CoreActions& actions) {
    actions.login = [this](publish::PublishContext& context) {
      const bool ok = publish::RunLogin(context);
      if (!ok) {
        ++done_;
        WakeWindowThread();
      }
      return ok;
    };
    actions.select_saved_category = [this](ui::Window& window,
                                           const std::filesystem::path& run_directory) {
      account::SelectSavedCategory(window, run_directory);
      ++done_;
      WakeWindowThread();
    };
  }

  void StartProgram(const std::string& site, const std::string& password, bool save_account) {
    CoreActions actions = DefaultCoreActions();
    actions.load_account = [site, password](ui::Window& window, const std::filesystem::path&) {
      window.SetFieldText(ui::kFieldSite, site);
      window.SetFieldText(ui::kFieldAccount, "admin");
      window.SetFieldText(ui::kFieldPassword, text::Utf8ToText(password));
    };
    if (!save_account) actions.save_account = nullptr;
    CountLogins(actions);
    actions.posting = [this](publish::PublishContext& context) {
      publish::RunPosting(context);
      ++done_;
      WakeWindowThread();
    };
    program_ = std::make_unique<Program>(dir_.path(), std::move(actions));
    program_->Open();
  }

  // The program as it starts for real: the Account file of the run
  // directory fills the fields and 登录 writes it back.
  void StartRealProgram() {
    CoreActions actions = DefaultCoreActions();
    CountLogins(actions);
    actions.posting = [this](publish::PublishContext& context) {
      publish::RunPosting(context);
      ++done_;
      WakeWindowThread();
    };
    program_ = std::make_unique<Program>(dir_.path(), std::move(actions));
    program_->Open();
  }

  void Type(std::string_view field, const std::string& utf8) {
    window().Field(field)->setText(QString::fromStdString(utf8));
  }

  // Clicks `button` and serves the window until its run has ended.
  void Click(const char* button) {
    const int before = done_;
    window().Button(button)->click();
    ServeUntil([&] { return done_ > before; });
  }
  void LogIn() { Click("按钮_登录"); }
  void Post() { Click("按钮5"); }

  // Appends a Results row as the scrape does, with UTF-8 title and content.
  void AddResult(const std::string& title, const std::string& content) {
    ui::Window& core = program_->core_window();
    const int row = core.AppendRow(ui::Table::kResults);
    core.SetCell(ui::Table::kResults, row, 0, std::to_string(row + 1));
    core.SetCell(ui::Table::kResults, row, 1, text::Utf8ToText(title));
    core.SetCell(ui::Table::kResults, row, 2, text::Utf8ToText(content));
  }

  std::vector<std::string> Categories() {
    std::vector<std::string> items;
    for (int i = 0; i < window().Categories()->count(); ++i) {
      items.push_back(window().Categories()->itemText(i).toStdString());
    }
    return items;
  }

  // The log box's lines without their "[time] ", log text still queued for
  // the box included.
  std::vector<std::string> LogMessages() {
    return LogMessagesOf(program_->core_window().LogText());
  }

  std::string Label() { return window().StatusLabel()->text().toStdString(); }
  MainWindow& window() { return program_->window(); }

  TempDir dir_;
  std::unique_ptr<demo_blog::DemoBlog> blog_;
  std::unique_ptr<Program> program_;
  std::atomic<int> done_ = 0;
};

TEST_F(PublishWindow, LoginListsTheCategoriesAndKeepsNoSelection) {
  Start();
  EXPECT_TRUE(window().StatusLabel()->isHidden());
  LogIn();
  EXPECT_FALSE(window().StatusLabel()->isHidden());
  EXPECT_EQ(Label(), "登录成功");
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"登录成功"});
  EXPECT_EQ(Categories(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(window().Categories()->currentIndex(), -1);
  EXPECT_EQ(program_->session().Snapshot().token, blog_->LastToken());
  EXPECT_TRUE(std::regex_match(blog_->LastToken(), std::regex("[0-9a-f]{32}")));
  ASSERT_EQ(blog_->Logins().size(), 1u);
  EXPECT_EQ(blog_->Logins()[0].user_agent, kChromeAgent);

  // A second login lists every id again and keeps the operator's choice.
  window().Categories()->setCurrentIndex(2);
  LogIn();
  EXPECT_EQ(Categories(), (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
  EXPECT_EQ(window().Categories()->currentIndex(), 2);
}

// The category chosen in 组合框1 is saved with the rule set when 发帖测试 is
// pressed and when the window closes, and selected again once the next
// login has listed it; never before, since the ids come from the blog.
TEST_F(PublishWindow, TheChosenCategoryIsSavedAndSelectedAgainAfterTheNextLogin) {
  struct Case {
    std::string name;
    bool post;  // 发帖测试 pressed before the window closes
    int chosen;
  };
  for (const Case& c : std::vector<Case>{{"saved by 发帖测试", true, 1}, {"saved at close", false, 2}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.path() / "user.ini");
    Start();
    LogIn();
    ASSERT_EQ(Categories(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(window().Categories()->currentIndex(), -1);  // nothing saved yet
    window().Categories()->setCurrentIndex(c.chosen);
    const std::string chosen = Categories()[c.chosen];
    if (c.post) {
      Post();
      EXPECT_EQ(account::SavedCategory(dir_.path()), chosen);
    }
    window().close();
    EXPECT_EQ(account::SavedCategory(dir_.path()), chosen);
    program_.reset();

    StartProgram(blog_->SiteAddress(), kPassword, false);
    EXPECT_EQ(window().Categories()->count(), 0);
    EXPECT_EQ(program_->core_window().SelectedCategory(), std::nullopt);
    LogIn();
    EXPECT_EQ(window().Categories()->currentIndex(), c.chosen);
    EXPECT_EQ(program_->core_window().SelectedCategory(), chosen);

    window().close();
    program_.reset();

    // A window closed before any login keeps the saved category.
    StartProgram(blog_->SiteAddress(), kPassword, false);
    window().close();
    program_.reset();
    EXPECT_EQ(account::SavedCategory(dir_.path()), chosen);
  }
}

TEST_F(PublishWindow, ASavedCategoryTheBlogDoesNotListSelectsNothing) {
  ASSERT_TRUE(account::WriteProfileString(dir_.path() / "user.ini", text::Utf8ToText("规则"),
                                          text::Utf8ToText("组合框1"), "9"));
  Start();
  LogIn();
  EXPECT_EQ(Categories(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(window().Categories()->currentIndex(), -1);
  EXPECT_EQ(program_->core_window().SelectedCategory(), std::nullopt);
}

TEST_F(PublishWindow, WrongPasswordShowsTheBlogsMessage) {
  Start({}, "wrong");
  LogIn();
  EXPECT_FALSE(window().StatusLabel()->isHidden());
  EXPECT_EQ(Label(), "密码错误，请重新输入");
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"密码错误，请重新输入"});
  EXPECT_EQ(window().Categories()->count(), 0);
}

TEST_F(PublishWindow, PasswordReachesTheBlogUnchangedAndAppearsNowhere) {
  const std::string password = "p&w=1+2%3 密";
  demo_blog::Options options;
  options.password = password;
  Start(options, password, /*save_account=*/true);
  LogIn();
  EXPECT_EQ(Label(), "登录成功");
  ASSERT_EQ(blog_->Logins().size(), 1u);
  EXPECT_EQ(blog_->Logins()[0].pw, password);

  const std::string log = U(program_->core_window().LogText());
  EXPECT_EQ(log.find("p&w"), std::string::npos);
  EXPECT_EQ(Label().find("p&w"), std::string::npos);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str().find("p&w"), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.str().find(U(text::Utf8ToText("p&w"))), std::string::npos);
  }
}

TEST_F(PublishWindow, UnreachableBlogFailsEveryStep) {
  StartProgram("http://127.0.0.1:9", kPassword, false);
  LogIn();
  EXPECT_FALSE(window().StatusLabel()->isHidden());
  EXPECT_EQ(Label(), "711 发送请求失败!");
  AddResult("甲", "a");
  AddResult("乙", "b");
  Post();
  // Each failure is followed by its reason: the transport's failure text.
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{"711 发送请求失败!", "文章发布失败：乙",
                                                     "711 发送请求失败!", "文章发布失败：甲",
                                                     "711 发送请求失败!", "所有文章发布完成~！"}));
}

TEST_F(PublishWindow, TheSiteTypedIsTheSiteOfTheLoginAndThePostsAfterIt) {
  demo_blog::Options options;
  options.password = kPassword;
  blog_ = std::make_unique<demo_blog::DemoBlog>(options);
  ASSERT_GT(blog_->Start(0), 0);
  StartProgram("", kPassword, false);
  EXPECT_EQ(program_->session().Snapshot().site, "");

  // Typed with a space around it and a trailing "/", as pasted from a browser.
  Type(ui::kFieldSite, " " + blog_->SiteAddress() + "/ ");
  LogIn();
  EXPECT_EQ(Label(), "登录成功");
  EXPECT_EQ(Categories(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(program_->session().Snapshot().site, blog_->SiteAddress());
  ASSERT_EQ(blog_->Logins().size(), 1u);
  window().Categories()->setCurrentIndex(0);

  // The blog moves to an address where nothing answers: that login fails
  // with the request's numbered failure text, and the posts go there too.
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(ClosedPort());
  Type(ui::kFieldSite, unreachable);
  LogIn();
  EXPECT_EQ(Label(), "711 发送请求失败!");
  EXPECT_EQ(program_->session().Snapshot().site, unreachable);
  AddResult("甲", "a");
  AddResult("乙", "b");
  Post();
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"登录成功", "711 发送请求失败!", "文章发布失败：乙",
                                      "711 发送请求失败!", "文章发布失败：甲",
                                      "711 发送请求失败!", "所有文章发布完成~！"}));
  // Nothing reached the blog of the first login after it.
  EXPECT_EQ(blog_->Logins().size(), 1u);
  EXPECT_TRUE(blog_->SaveRequests().empty());
}

TEST_F(PublishWindow, TheSiteOfTheLastLoginIsLoadedAtTheNextStart) {
  demo_blog::Options options;
  options.password = kPassword;
  blog_ = std::make_unique<demo_blog::DemoBlog>(options);
  ASSERT_GT(blog_->Start(0), 0);
  StartRealProgram();  // a first start: no Account file yet
  EXPECT_EQ(window().Field(ui::kFieldSite)->text(), "");
  Type(ui::kFieldSite, blog_->SiteAddress());
  Type(ui::kFieldAccount, "admin");
  Type(ui::kFieldPassword, kPassword);
  LogIn();
  EXPECT_EQ(Label(), "登录成功");

  program_.reset();
  StartRealProgram();
  EXPECT_EQ(window().Field(ui::kFieldSite)->text().toStdString(), blog_->SiteAddress());
  EXPECT_EQ(window().Field(ui::kFieldAccount)->text(), "admin");
  EXPECT_EQ(program_->session().Snapshot().site, blog_->SiteAddress());
}

TEST_F(PublishWindow, PostsTheRowsLastFirstWithOnePublishTime) {
  Start();
  LogIn();
  window().Categories()->setCurrentIndex(1);
  AddResult("第一篇 😀", "<p>一 &amp; 𠀀</p>");
  AddResult("第二篇", "<p>二</p>");
  AddResult("第三篇 [token]", "<p>三</p>");
  Post();

  const std::vector<demo_blog::Post> posts = blog_->Posts();
  const std::string token = program_->session().Snapshot().token;
  // A placeholder text in a title reaches the blog as written; characters
  // beyond the BMP go as numeric references.
  EXPECT_EQ(Titles(posts),
            (std::vector<std::string>{"第三篇 [token]", "第二篇", "第一篇 &#x1F600;"}));
  ASSERT_EQ(posts.size(), 3u);
  for (const demo_blog::Post& post : posts) {
    EXPECT_EQ(post.postdate, posts[0].postdate);
    EXPECT_EQ(post.sort, 2);
    EXPECT_EQ(post.referer, "http://127.0.0.1/admin/write_log.php");
    EXPECT_EQ(post.user_agent, kChromeAgent);
  }
  EXPECT_EQ(posts[2].content, "<p>一 &amp; &#x20000;</p>");
  // The body of the last one, byte for byte: the sixteen fields in UTF-8 with
  // the boundary of its Content-Type.
  const std::string type_prefix = "multipart/form-data; boundary=";
  ASSERT_EQ(posts[2].content_type.rfind(type_prefix, 0), 0u);
  const text::Text title = text::Utf8ToText("第一篇 😀");
  const text::Text content = text::Utf8ToText("<p>一 &amp; 𠀀</p>");
  EXPECT_EQ(posts[2].raw_body,
            publish::BuildPostBody({.title = title,
                                    .content = content,
                                    .category_id = "2",
                                    .publish_time = posts[2].postdate,
                                    .token = token},
                                   posts[2].content_type.substr(type_prefix.size())));
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"登录成功", "正在发布：第三篇 [token]", "正在发布：第二篇",
                                      "正在发布：第一篇 😀", "所有文章发布完成~！"}));
}

TEST_F(PublishWindow, CategoryChangedDuringARunAppliesToTheRowsAfter) {
  std::atomic<int> saves = 0;
  demo_blog::Options options;
  // While the first post is at the blog, the operator picks category 3.
  options.on_save = [&](const demo_blog::Post&) {
    if (saves++ != 0) return;
    QMetaObject::invokeMethod(
        window().Categories(), [this] { window().Categories()->setCurrentIndex(2); },
        Qt::BlockingQueuedConnection);
  };
  Start(options);
  LogIn();
  window().Categories()->setCurrentIndex(0);
  AddResult("a", "1");
  AddResult("b", "2");
  AddResult("c", "3");
  Post();
  std::vector<int> sorts;
  for (const demo_blog::Post& post : blog_->Posts()) sorts.push_back(post.sort);
  EXPECT_EQ(sorts, (std::vector<int>{1, 3, 3}));
}

TEST_F(PublishWindow, BlogAnswering500FailsEveryArticle) {
  demo_blog::Options options;
  options.save_status = 500;
  Start(options);
  LogIn();
  AddResult("一", "x");
  AddResult("二", "y");
  Post();
  // The demo blog's 500 page is an error box; its message is the reason.
  const std::string reason = "demo blog: the save page answers 500";
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"登录成功", "文章发布失败：二", reason, "文章发布失败：一",
                                      reason, "所有文章发布完成~！"}));
  EXPECT_EQ(blog_->SaveRequests().size(), 2u);
  // No selection: the category goes out as 0.
  EXPECT_EQ(blog_->SaveRequests()[0].sort_text, "0");
  EXPECT_TRUE(blog_->Posts().empty());
}

// The 存为草稿 box of the real window makes the posts drafts; the 状态 column
// shows each row's outcome as the blog answered it.
TEST_F(PublishWindow, TheDraftsBoxAndTheStatusColumn) {
  struct Case {
    std::string name;
    std::string answer;
    bool draft;
    std::string want_status;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a draft saved", publish::testing::DraftSavedAnswer(), true, "草稿"},
           {"a post saved", publish::testing::SavedAnswer(), false, "已发布"},
           {"the token error", publish::testing::WrongTokenAnswer(), false,
            "失败：权限不足，token error"},
       }) {
    SCOPED_TRACE(c.name);
    publish::testing::FixtureBlog blog({c.answer});
    StartProgram(blog.SiteAddress(), kPassword, false);
    QCheckBox* drafts = window().CheckBox(ui::kCheckDrafts);
    ASSERT_NE(drafts, nullptr);
    if (drafts->isChecked() != c.draft) drafts->click();
    ASSERT_EQ(drafts->isChecked(), c.draft);
    AddResult("表情 😀", "<p>正文</p>");
    Post();

    ASSERT_EQ(blog.Requests().size(), 1u);
    EXPECT_NE(blog.Requests()[0].body.find(c.draft ? "name=\"ishide\"\r\n\r\ny\r\n"
                                                   : "name=\"ishide\"\r\n\r\n\r\n"),
              std::string::npos);
    ServeUntil([&] {
      return window().Results()->model()->index(0, ui::kResultsStatusColumn).data().toString() ==
             QString::fromStdString(c.want_status);
    });
    EXPECT_EQ(window().Results()->model()->index(0, ui::kResultsStatusColumn).data().toString(),
              QString::fromStdString(c.want_status));
    // The scraped title stays as it was.
    EXPECT_EQ(window().Results()->model()->index(0, 1).data().toString(),
              QString::fromStdString("表情 😀"));
    program_.reset();
  }
}

}  // namespace
}  // namespace ferrowick::app::testing

namespace ferrowick::app::testing {
namespace {

// A posting run counts the posts sent against the rows, in the bar and the
// caption, and hides the bar when it is over.
TEST_F(PublishWindow, ProgressCountsThePostsSent) {
  Start();
  LogIn();
  for (const char* title : {"一", "二", "三"}) AddResult(title, "<p>x</p>");
  ProgressWatch watch(window());
  Post();
  QProgressBar* bar = window().Progress();
  // The figures reach the window after the run: serve until the caption is back.
  ServeUntil([&] { return !watch.captions.isEmpty() && watch.captions.back() == "Ferrowick"; });
  EXPECT_TRUE(bar->isHidden());
  ASSERT_FALSE(watch.values.empty());
  EXPECT_EQ(watch.values.front().first, 0);
  EXPECT_EQ(watch.values.back(), std::pair(3, 3));
  for (std::size_t i = 1; i < watch.values.size(); ++i) {
    EXPECT_GE(watch.values[i].first, watch.values[i - 1].first);
  }
  ASSERT_GE(watch.captions.size(), 2);
  EXPECT_EQ(watch.captions[watch.captions.size() - 2], QString::fromUtf8("Ferrowick — 3/3"));
  EXPECT_EQ(watch.captions.back(), "Ferrowick");
}

// 图片上传到博客 on an emlog 6 blog: the pictures article's jpg, png and gif
// go up through the attachment upload and its content names the blog's
// addresses; the WebP, the PNG over 2 MB and the unreachable image keep
// theirs, one log line each. Unticked, nothing but the post goes to the blog.
TEST_F(PublishWindow, TheImageBoxPutsTheArticlesImagesIntoAnEmlog6Blog) {
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    sample_site::SiteOptions site_options;
    site_options.unreachable_image =
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gone/picture.png";
    sample_site::SampleSite site(site_options);
    ASSERT_TRUE(site.Start());
    Start();
    LogIn();
    window().Categories()->setCurrentIndex(1);
    window().CheckBox(ui::kCheckUploadImages)->setChecked(ticked);
    const std::string content =
        sample_site::PicturesContent(site.Root(), site_options.unreachable_image);
    AddResult("示例新闻：图片测试", content);
    Post();

    ASSERT_EQ(blog_->Posts().size(), 1u);
    const std::vector<std::string> log = LogMessages();
    auto lines = [&](const std::string& prefix) {
      return std::count_if(log.begin(), log.end(),
                           [&](const std::string& line) { return line.starts_with(prefix); });
    };
    if (!ticked) {
      EXPECT_TRUE(blog_->Attachments().empty());
      EXPECT_TRUE(blog_->AttachmentUploadBodies().empty());
      EXPECT_EQ(blog_->Posts()[0].content, content.substr(0, content.size() - 1));
      EXPECT_EQ(lines("图片"), 0);
      continue;
    }
    ASSERT_EQ(blog_->Attachments().size(), 3u);
    std::string expected = content;
    for (const demo_blog::Attachment& a : blog_->Attachments()) {
      const std::string stem = a.filename.substr(0, a.filename.find('-'));
      const std::string original = site.Root() + "/pictures/" + stem +
                                   (stem == "red"     ? ".png"
                                    : stem == "photo" ? ".jpg"
                                                      : ".gif");
      const std::string stored = blog_->SiteAddress() + "/" + a.path;
      expected.replace(expected.find(original), original.size(), stored);
      EXPECT_EQ(lines("图片已上传：" + original + " → " + stored), 1) << original;
    }
    EXPECT_EQ(blog_->Posts()[0].content, expected.substr(0, expected.size() - 1));
    EXPECT_EQ(lines("图片未上传：" + site.Root() + "/pictures/pic.webp "), 1);
    EXPECT_EQ(lines("图片未上传：" + site.Root() + "/pictures/huge.png 文件大小超过系统2M限制"), 1);
    EXPECT_EQ(lines("图片未上传：" + site_options.unreachable_image + " 711"), 1);
    EXPECT_EQ(lines("图片"), 6);
    EXPECT_EQ(lines("正在发布：示例新闻：图片测试"), 1);
    program_.reset();
    blog_.reset();
  }
}

}  // namespace
}  // namespace ferrowick::app::testing

namespace ferrowick::app::testing {
namespace {

// 发布间隔 on the 发布设置 page: the bar shows the wait after the first post,
// and 结束采集 ends the wait and the run there, leaving the other rows.
TEST_F(PublishWindow, TheStopButtonEndsAWaitBetweenPostsAndLeavesTheRest) {
  Start();
  LogIn();
  AddResult("第一篇", "<p>一</p>");
  AddResult("第二篇", "<p>二</p>");
  AddResult("第三篇", "<p>三</p>");
  window().Field("编辑框_发布间隔")->setText("600");
  const int before = done_;
  window().Button("按钮5")->click();
  ServeUntil([&] {
    return blog_->Posts().size() == 1 && window().Progress()->format().contains(QString::fromUtf8("等待"));
  });
  EXPECT_EQ(window().Progress()->format(), QString::fromUtf8("%v/%m 等待 600 秒"));
  window().Button("按钮_线程结束")->click();
  ServeUntil([&] { return done_ > before; });
  EXPECT_EQ(Titles(blog_->Posts()), std::vector<std::string>{"第三篇"});
  const std::vector<std::string> log = LogMessages();
  EXPECT_EQ(log.back(), "已停止发布，留待下次：2 篇");
  EXPECT_EQ(std::count(log.begin(), log.end(), "所有文章发布完成~！"), 0);
}

// 每次最多发布: the last rows up to the limit are posted, one line says how
// many wait, and the run ends as usual.
TEST_F(PublishWindow, TheLimitPostsTheLastRowsAndSaysHowManyWait) {
  Start();
  LogIn();
  AddResult("第一篇", "<p>一</p>");
  AddResult("第二篇", "<p>二</p>");
  AddResult("第三篇", "<p>三</p>");
  window().Field("编辑框_每次最多发布")->setText("2");
  Post();
  EXPECT_EQ(Titles(blog_->Posts()), (std::vector<std::string>{"第三篇", "第二篇"}));
  const std::vector<std::string> log = LogMessages();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "本次已达上限，留待下次：1 篇");
  EXPECT_EQ(log.back(), "所有文章发布完成~！");
}

}  // namespace
}  // namespace ferrowick::app::testing
