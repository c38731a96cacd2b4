// The admin login against the demo blog on loopback, with a memory window.
#include "publish/login.h"

#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "publish/publish_rig.h"
#include "support/raw_server.h"

namespace ferrowick::publish::testing {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(RunLogin, SucceedsAndReadsTokenAndCategoriesInPageOrder) {
  BlogRig rig;
  // The site is the one the session holds, not what the field says now.
  rig.window.SetFieldText(ui::kFieldSite, "http://127.0.0.1:1");

  EXPECT_TRUE(RunLogin(rig.context));

  EXPECT_EQ(rig.window.Categories(), (std::vector<text::Text>{"1", "2", "3"}));
  // Filling the list must not pick a category for the user.
  EXPECT_EQ(rig.window.SelectedCategory(), std::nullopt);
  EXPECT_TRUE(rig.window.StatusVisible());
  EXPECT_EQ(U(rig.window.StatusText()), "登录成功");
  EXPECT_EQ(LogMessages(rig.window), std::vector<std::string>{"登录成功"});

  const SessionState state = rig.session.Snapshot();
  EXPECT_TRUE(std::regex_match(state.token, std::regex("[0-9a-f]{32}")));
  // The format check alone would accept a stale token; this ties it to the one the blog handed out
  // last.
  EXPECT_EQ(state.token, rig.blog.LastToken());
  // The cookies of the login answer and of the write page are kept.
  EXPECT_NE(state.cookies.find("PHPSESSID="), std::string::npos);
  EXPECT_NE(state.cookies.find("EM_AUTHCOOKIE_"), std::string::npos);
  EXPECT_NE(state.cookies.find("EM_TOKENCOOKIE_"), std::string::npos);

  // The login post as the blog received it.
  ASSERT_EQ(rig.blog.Logins().size(), 1u);
  const demo_blog::LoginAttempt attempt = rig.blog.Logins()[0];
  EXPECT_TRUE(attempt.accepted);
  // In form encoding a plus sign stands for a space, so the blog reads this password as "Pa55
  // word".
  EXPECT_EQ(attempt.raw_body, "user=admin&pw=Pa55+word");
  EXPECT_EQ(attempt.content_type, "application/x-www-form-urlencoded");
  EXPECT_EQ(attempt.user_agent,
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/87.0.4280.66 Safari/537.36");
}

// A login appends its categories and does not clear the list first. The entry selected at index 1
// is "2", and it stays selected because the second batch lands behind it.
TEST(RunLogin, TwoLoginsListEveryCategoryTwice) {
  BlogRig rig;
  EXPECT_TRUE(RunLogin(rig.context));
  rig.window.SelectCategory(1);
  EXPECT_TRUE(RunLogin(rig.context));
  EXPECT_EQ(rig.window.Categories(), (std::vector<text::Text>{"1", "2", "3", "1", "2", "3"}));
  EXPECT_EQ(rig.window.SelectedCategory(), "2");
  EXPECT_EQ(LogMessages(rig.window), (std::vector<std::string>{"登录成功", "登录成功"}));
}

// The token and category are planted before the login, so a failure path that cleared or replaced
// either would show. The empty password has no message to display, yet the status still becomes
// visible and one empty line is logged.
TEST(RunLogin, FailureShowsTheBlogsMessageAndKeepsTokenAndCategories) {
  struct Case {
    std::string account, password, message;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"admin", "wrong", "密码错误，请重新输入"},
           {"nobody", kPassword, "用户名错误，请重新输入"},
           {"admin", "", ""},  // the blog shows no alert for an empty field
       }) {
    SCOPED_TRACE(c.account + "/" + c.password);
    BlogRig rig;
    rig.session.SetToken("old-token");
    rig.window.AddCategory("9");
    rig.window.SetFieldText(ui::kFieldAccount, c.account);
    rig.window.SetFieldText(ui::kFieldPassword, c.password);

    EXPECT_FALSE(RunLogin(rig.context));

    EXPECT_TRUE(rig.window.StatusVisible());
    EXPECT_EQ(U(rig.window.StatusText()), c.message);
    EXPECT_EQ(LogMessages(rig.window), std::vector<std::string>{c.message});
    EXPECT_EQ(rig.session.Snapshot().token, "old-token");
    EXPECT_EQ(rig.window.Categories(), std::vector<text::Text>{"9"});
  }
}

// Each password breaks if it is encoded too little or decoded twice: an unescaped "&" would end
// the field, "+++" would arrive as three spaces, and "%41" would turn into "A".
TEST(RunLogin, PasswordReachesTheBlogUnchanged) {
  for (const std::string password :
       {"a&b=c+d%e", "%41%2", " 前后 空格 ", "密码&=+%", "+++", "a\"b'c\\d"}) {
    SCOPED_TRACE(password);
    demo_blog::Options options = BlogRig::DefaultOptions();
    // The blog expects the same odd password, so RunLogin succeeds only if it arrives intact.
    options.password = password;
    BlogRig rig(options);
    rig.window.SetFieldText(ui::kFieldPassword, T(password));

    EXPECT_TRUE(RunLogin(rig.context));
    ASSERT_EQ(rig.blog.Logins().size(), 1u);
    EXPECT_EQ(rig.blog.Logins()[0].pw, password);
  }
}

// A front end that keeps the credentials apart from its fields: the login
// takes what the window hands it as typed, never the fields themselves.
class KeptCredentialsWindow : public MemoryWindow {
 public:
  ui::TypedCredentials Credentials() override {
    ++taken;
    return {.account = "admin", .secret = T(kPassword)};
  }
  int taken = 0;
};

TEST(RunLogin, TakesTheCredentialsTheWindowHandsIt) {
  BlogRig rig;
  KeptCredentialsWindow window;
  window.SetFieldText(ui::kFieldAccount, "somebody-else");
  window.SetFieldText(ui::kFieldPassword, "not-the-password");
  rig.context.window = &window;

  EXPECT_TRUE(RunLogin(rig.context));

  EXPECT_EQ(window.taken, 1);
  ASSERT_EQ(rig.blog.Logins().size(), 1u);
  EXPECT_TRUE(rig.blog.Logins()[0].accepted);
  EXPECT_EQ(rig.blog.Logins()[0].raw_body, "user=admin&pw=Pa55+word");
}

TEST(RunLogin, PasswordAppearsNowhere) {
  // The search below is for "Secret", the part that reads the same raw or percent-encoded; the "&"
  // would become %26 and hide a match on the full password.
  const std::string password = "Secret-7f3a&x";
  for (bool right : {true, false}) {
    SCOPED_TRACE(right);
    demo_blog::Options options = BlogRig::DefaultOptions();
    options.password = right ? password : "other";
    BlogRig rig(options);
    rig.window.SetFieldText(ui::kFieldPassword, password);

    // Capturing has to begin before the login and end right after it. The result of RunLogin is
    // ignored because the loop covers both a right and a wrong password.
    CaptureStderr();
    RunLogin(rig.context);
    const std::string stderr_text = GetCapturedStderr();

    for (const std::string& seen : {rig.window.LogText(), rig.window.StatusText(), stderr_text,
                                    rig.session.Snapshot().cookies}) {
      EXPECT_EQ(seen.find("Secret"), std::string::npos) << seen;
    }
  }
}

// Two stages can fail before any answer arrives: an empty site is rejected while the address is
// parsed (701), and a closed port fails when the request is sent (711). Either way the session
// gains no cookies and the list no categories.
TEST(RunLogin, UnreachableBlogShowsTheFailureText) {
  struct Case {
    std::string site, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"http://127.0.0.1:" + std::to_string(ClosedPort()), "711 发送请求失败!"},
           {"", "701 解析URL地址失败!"},
       }) {
    SCOPED_TRACE(c.site);
    BlogRig rig;
    rig.session.SetSite(c.site);
    EXPECT_FALSE(RunLogin(rig.context));
    EXPECT_TRUE(rig.window.StatusVisible());
    EXPECT_EQ(U(rig.window.StatusText()), c.want);
    EXPECT_EQ(LogMessages(rig.window), std::vector<std::string>{c.want});
    EXPECT_TRUE(rig.window.Categories().empty());
    EXPECT_EQ(rig.session.Snapshot().cookies, "");
  }
}

// A window that notes, whenever "登录成功" is shown or logged, whether the
// session's token and the categories were already in place.
class SuccessWatchingWindow : public MemoryWindow {
 public:
  // The session is held by reference, so it must outlive the window, and each note sees its state
  // at that moment.
  explicit SuccessWatchingWindow(Session& session) : session_(session) {}
  void SetStatusText(const text::Text& text) override {
    if (U(text) == "登录成功") Note("label");
    MemoryWindow::SetStatusText(text);
  }
  void AppendLogText(const text::Text& text) override {
    // The log text is searched and not compared whole, so anything around the message does not
    // matter. The note is taken before the base class stores the text.
    if (U(text).find("登录成功") != std::string::npos) Note("log");
    MemoryWindow::AppendLogText(text);
  }
  std::vector<std::string> notes;

 private:
  // A bare "label" or "log" means both were in place; a log line written too early would give, for
  // example, "log before the token before the categories".
  void Note(const std::string& where) {
    notes.push_back(where + (session_.Snapshot().token.empty() ? " before the token" : "") +
                    (Categories().empty() ? " before the categories" : ""));
  }
  Session& session_;
};

TEST(RunLogin, SuccessIsShownOnlyOnceTokenAndCategoriesAreInPlace) {
  BlogRig rig;
  SuccessWatchingWindow window(rig.session);
  // This window replaces the rig's own, so the account and password have to be entered again.
  window.SetFieldText(ui::kFieldAccount, "admin");
  window.SetFieldText(ui::kFieldPassword, kPassword);
  rig.context.window = &window;

  EXPECT_TRUE(RunLogin(rig.context));
  // Exactly two bare notes also prove that success is shown once and logged once, label first.
  EXPECT_EQ(window.notes, (std::vector<std::string>{"label", "log"}));
  EXPECT_EQ(U(window.StatusText()), "登录成功");
}

TEST(RunLogin, LongAlertIsCutAt200Characters) {
  // 500 characters: ASCII, double-byte and four-byte ones (U+1F600).
  std::string alert;
  // Each round is 5 characters but 12 UTF-8 bytes (1+3+1+3+4), so 40 rounds make 200 characters in
  // 480 bytes. A limit counted in bytes, or one that counted the emoji as two, would cut
  // elsewhere.
  for (int i = 0; i < 100; ++i) alert += "a中b文😀";
  const std::string page =
      "<div class=\"alert\"><button type=\"button\" class=\"close\" data-dismiss=\"alert\" "
      "aria-label=\"Close\"><span aria-hidden=\"true\">&times;</span></button>" +
      alert + "</div>";
  ferrowick::testing::RawServer blog(
      ferrowick::testing::RawServer::Reply(ferrowick::testing::HttpResponse(
          200, "OK", {"Content-Type: text/html; charset=utf-8"}, page)));
  std::string want;
  for (int i = 0; i < 40; ++i) want += "a中b文😀";  // the first 200 characters

  BlogRig rig;
  std::string site = blog.Url("");
  rig.session.SetSite(site);
  EXPECT_FALSE(RunLogin(rig.context));
  EXPECT_EQ(U(rig.window.StatusText()), want);
  EXPECT_EQ(LogMessages(rig.window), std::vector<std::string>{want});
}

// A file that cannot be opened gives an empty string, which is why the caller checks the result
// before using it.
std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(FERROWICK_EMLOG_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(LoginMessage, TakesTheAdminPageFirstThenTheLoginAnswer) {
  const std::string with_alert = Fixture("login-failed-admin-page.html");
  const std::string without_alert = Fixture("admin-page-get-after-failed-login.html");
  ASSERT_FALSE(with_alert.empty());
  // The two pages need different messages, or the first case could not tell which page the text
  // came from.
  const std::string other_alert =
      std::regex_replace(with_alert, std::regex("密码错误，请重新输入"), "用户名错误，请重新输入");
  struct Case {
    std::string name, admin_page, login_answer, want;
  };
  // The last case covers the clean-up of the text: the tab, space and line break around it are
  // dropped, the six escapes become the two characters 密码, and the percent sign after 100, which
  // starts no escape, stays.
  for (const Case& c : std::initializer_list<Case>{
           {"alert in the admin page", other_alert, with_alert, "用户名错误，请重新输入"},
           {"alert only in the login answer", without_alert, with_alert, "密码错误，请重新输入"},
           {"no alert anywhere", without_alert, without_alert, ""},
           {"nothing received", "", "", ""},
           {"percent escapes decoded from UTF-8",
            std::string("<button type=\"button\" class=\"close\" data-dismiss=\"alert\" "
                        "aria-label=\"Close\"><span aria-hidden=\"true\">&times;</span></button>") +
                "\t %E5%AF%86%E7%A0%81 100%\r\n</div>",
            "", "密码 100%"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U(LoginMessage(c.admin_page, c.login_answer)), c.want);
  }
}

// A window that runs out of memory when the first category is added.
class CategoryFailingWindow : public MemoryWindow {
 public:
  // Throwing here stops the login after the blog has accepted it but before success may be
  // announced.
  void AddCategory(const text::Text&) override { throw std::bad_alloc(); }
};

TEST(RunLogin, ALoginThatThrowsLogsOneLineAndNeverSaysItSucceeded) {
  BlogRig rig;
  CategoryFailingWindow window;
  // The new window starts without the rig's entries, and the login must get past the password
  // check to reach the categories.
  for (std::string_view name : {ui::kFieldAccount, ui::kFieldPassword}) {
    window.SetFieldText(name, rig.window.FieldText(name));
  }
  rig.context.window = &window;

  // The exception must not leave RunLogin; it is turned into a plain false and one log line.
  EXPECT_FALSE(RunLogin(rig.context));

  EXPECT_EQ(LogMessages(window), std::vector<std::string>{"登录出错:内存不足"});
  // The label's exact text is left open here; it just must not claim success.
  EXPECT_NE(U(window.StatusText()), "登录成功");
}

}  // namespace
}  // namespace ferrowick::publish::testing
