// The real window (offscreen) against the demo blog: 发帖测试 posts with the
// login that succeeded, to the blog it logged in to and as the kind it logged
// in as, whatever 博客类型 says by then; after a login that failed, it logs
// "请先登录" and sends nothing.
#include <QComboBox>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "publish/blog_runs.h"
#include "text/codecs.h"
#include "ui/blog_kind.h"
#include "window_fixture.h"
#include "posting_view.h"

namespace ferrowick::app::testing {
namespace {

constexpr char kPassword[] = "demo-Pa55";
constexpr char kKey[] = "0123456789abcdef0123456789abcdef";


class BlogSessionWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    program_.reset();
    blog_.reset();
  }

  // Starts the demo blog (emlog pro when `pro`) and the program with the
  // blog's address, the account and `secret` (password or key) in its fields.
  void Start(bool pro, const std::string& secret) {
    demo_blog::Options options;
    options.password = kPassword;
    options.pro = pro;
    options.api_key = kKey;
    options.demo_article = false;
    blog_ = std::make_unique<demo_blog::DemoBlog>(options);
    ASSERT_GT(blog_->Start(0), 0);
    CoreActions actions = DefaultCoreActions();
    const std::string site = blog_->SiteAddress();
    secret_ = secret;
    actions.load_account = [this, site](ui::Window& window, const std::filesystem::path&) {
      window.SetFieldText(ui::kFieldSite, site);
      window.SetFieldText(ui::kFieldAccount, "admin");
      window.SetFieldText(ui::kFieldPassword, secret_);
    };
    actions.save_account = nullptr;  // nothing goes to the Secret Service here
    actions.select_saved_category = nullptr;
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
    program_ = std::make_unique<Program>(dir_.path(), std::move(actions));
    program_->Open();
  }

  void SetKind(ui::BlogKind kind) {
    window()
        .findChild<QComboBox*>(QString::fromUtf8("组合框_博客类型"))
        ->setCurrentIndex(static_cast<int>(kind));
    ASSERT_EQ(ui::SelectedBlogKind(program_->core_window()), kind);
  }
  void SetSecret(const std::string& secret) {
    program_->core_window().SetFieldText(ui::kFieldPassword, secret);
  }
  void Click(const char* button) {
    const int before = done_;
    window().Button(button)->click();
    ServeUntil([&] { return done_ > before; });
  }
  void LogIn() { Click("按钮_登录"); }
  void Post() { Click("按钮5"); }

  void AddResults(const std::vector<std::string>& titles) {
    ui::Window& core = program_->core_window();
    for (const std::string& title : titles) {
      const int row = core.AppendRow(ui::Table::kResults);
      core.SetCell(ui::Table::kResults, row, 0, std::to_string(row + 1));
      core.SetCell(ui::Table::kResults, row, 1, text::Utf8ToText(title));
      core.SetCell(ui::Table::kResults, row, 2, text::Utf8ToText("<p>" + title + "</p>"));
    }
  }
  std::string Status(int row) { return ShownStatus(window(), row); }
  std::vector<std::string> LogMessages() {
    return LogMessagesOf(program_->core_window().LogText());
  }
  // Every post request the blog received: save-page requests and
  // article_post calls alike.
  size_t PostRequests() {
    const std::vector<demo_blog::ApiRequest> calls = blog_->ApiRequests();
    return blog_->SaveRequests().size() +
           std::count_if(calls.begin(), calls.end(), [](const demo_blog::ApiRequest& call) {
             return call.api == "article_post";
           });
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const demo_blog::Post& post : blog_->Posts()) titles.push_back(post.title);
    return titles;
  }
  MainWindow& window() { return program_->window(); }

  TempDir dir_;
  std::unique_ptr<demo_blog::DemoBlog> blog_;
  std::unique_ptr<Program> program_;
  std::string secret_;
  std::atomic<int> done_ = 0;
};

// The login decides what the posting speaks: switching 博客类型 after it
// changes nothing until the next login, as the site field does.
TEST_F(BlogSessionWindow, PostingSpeaksTheKindOfTheLoginNotOfTheBoxNow) {
  struct Case {
    const char* name;
    ui::BlogKind logged_in_as;
    ui::BlogKind switched_to;
    std::string secret;
  };
  for (const Case& c : std::vector<Case>{
           {"emlog 6 login, box switched to emlog pro", ui::BlogKind::kEmlog6,
            ui::BlogKind::kEmlogPro, kPassword},
           {"emlog pro login, box switched to emlog 6", ui::BlogKind::kEmlogPro,
            ui::BlogKind::kEmlog6, kKey},
       }) {
    SCOPED_TRACE(c.name);
    const bool pro = c.logged_in_as == ui::BlogKind::kEmlogPro;
    Start(pro, c.secret);
    SetKind(c.logged_in_as);
    LogIn();
    ASSERT_EQ(LogMessages(), std::vector<std::string>{"登录成功"});
    window().Categories()->setCurrentIndex(1);
    SetKind(c.switched_to);
    AddResults({"一", "二"});

    Post();

    EXPECT_EQ(Titles(), (std::vector<std::string>{"二", "一"}));
    for (const demo_blog::Post& post : blog_->Posts()) EXPECT_EQ(post.sort, 2);
    // Only the logged-in kind's requests reached the blog.
    if (pro) {
      EXPECT_TRUE(blog_->SaveRequests().empty());
      EXPECT_EQ(Status(0), "已发布 (id 2)");  // row 0 went last
    } else {
      EXPECT_TRUE(blog_->ApiRequests().empty());
      EXPECT_EQ(Status(0), "已发布");
    }
    EXPECT_EQ(PostRequests(), 2u);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"登录成功", "正在发布：二", "正在发布：一",
                                                       "所有文章发布完成~！"}));
    program_.reset();
  }
}

// A failed login leaves no login to post with, also after one that had
// succeeded: 发帖测试 logs one line, sends nothing and leaves the cells.
TEST_F(BlogSessionWindow, AfterAFailedLoginPostingAsksForALoginAndSendsNothing) {
  struct Case {
    const char* name;
    ui::BlogKind kind;
    std::string wrong_secret;
    std::string reason;
    bool good_login_first;
  };
  for (const Case& c : std::vector<Case>{
           {"emlog 6, wrong password", ui::BlogKind::kEmlog6, "wrong", "密码错误，请重新输入",
            false},
           {"emlog pro, wrong key", ui::BlogKind::kEmlogPro, "ffffffffffffffffffffffffffffffff",
            "auth error", false},
           {"emlog 6, a good login, then a wrong password", ui::BlogKind::kEmlog6, "wrong",
            "密码错误，请重新输入", true},
           {"emlog pro, a good login, then a wrong key", ui::BlogKind::kEmlogPro,
            "ffffffffffffffffffffffffffffffff", "auth error", true},
       }) {
    SCOPED_TRACE(c.name);
    const bool pro = c.kind == ui::BlogKind::kEmlogPro;
    Start(pro, pro ? kKey : kPassword);
    SetKind(c.kind);
    if (c.good_login_first) {
      LogIn();
      ASSERT_EQ(LogMessages().back(), "登录成功");
    }
    SetSecret(c.wrong_secret);
    LogIn();
    const std::vector<std::string> after_login = LogMessages();
    ASSERT_NE(after_login.back(), "登录成功");
    if (!c.reason.empty()) {
      EXPECT_EQ(after_login.back(), c.reason);
    }
    AddResults({"一", "二"});

    Post();

    EXPECT_EQ(PostRequests(), 0u);
    EXPECT_TRUE(blog_->Posts().empty());
    std::vector<std::string> want = after_login;
    want.push_back("请先登录");
    EXPECT_EQ(LogMessages(), want);
    EXPECT_EQ(Status(0), "");
    EXPECT_EQ(Status(1), "");
    program_.reset();
  }
}

}  // namespace
}  // namespace ferrowick::app::testing
