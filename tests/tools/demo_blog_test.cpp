// The demo blog's own rules: who may save, the token check, publish times,
// repeats, the listing of stored posts, its request parsing, and the
// ferrowick-demo-blog program.
#include "demo-blog/demo_blog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "demo-blog/form_data.h"
#include "demo-blog/pages.h"
#include "demo-blog/save_sql.h"
#include "tools/demo_blog_client.h"
#include "tools/demo_blog_program.h"

namespace ferrowick::publish::testing {
namespace {

using demo_blog::Fields;

// Goes both into the multipart bodies and into their Content-Type header; the two must agree or
// the blog finds no parts.
constexpr char kBoundary[] = "XyZ";

// Gives each test its own running blog and a client that keeps the blog's cookies between
// requests. A test calls LogIn first when its saves are meant to be accepted, since Save only
// passes on the token it is given.
class DemoBlogRules : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so blog_ must stay declared before
  // client_: the client needs the port that Start returns. Port 0 leaves the choice of a free port
  // to the system, so tests do not collide.
  DemoBlogRules() : blog_(Options()), client_(blog_.Start(0)) {}

  // The first category name holds markup so that the write page's escaping can be seen; the
  // second, 9, is the one Save files its posts under.
  static demo_blog::Options Options() {
    demo_blog::Options options;
    options.password = "pw";
    options.categories = {{7, "A<b>"}, {9, "C"}};
    return options;
  }

  // Logs in, then opens the write page, because the form token is read from the cookie that is
  // there after that visit. The order matters: without the login the write page is only the login
  // form.
  void LogIn() {
    ASSERT_EQ(client_
                  .Post("/admin/index.php?action=login", "user=admin&pw=pw",
                        "application/x-www-form-urlencoded")
                  ->status,
              302);
    ASSERT_EQ(client_.Get("/admin/write_log.php")->status, 200);
    token_ = client_.Cookie("EM_TOKENCOOKIE_");
  }

  // Posts the form and gives the answer's status, or -1 when no answer came, so a lost connection
  // fails the comparison instead of dereferencing an empty result. The content is made from the
  // title: "two" is saved as "<b>two</b>".
  int Save(const std::string& title, const std::string& postdate, const std::string& token) {
    auto answer = client_.Post("/admin/save_log.php?action=add",
                               MultipartBody(kBoundary, {{"title", title},
                                                         {"content", "<b>" + title + "</b>"},
                                                         {"sort", "9"},
                                                         {"postdate", postdate},
                                                         {"token", token}}),
                               std::string("multipart/form-data; boundary=") + kBoundary);
    return answer ? answer->status : -1;
  }

  demo_blog::DemoBlog blog_;
  BlogClient client_;
  std::string token_;
};

// A stored post and a skipped repeat both answer 302, so the statuses alone cannot tell them
// apart; the count of stored posts does. Of six saves three are kept: "one", "one" a second later,
// and "two". A repeat therefore means the same title and the same date.
TEST_F(DemoBlogRules, StoresAcceptedPostsAndSkipsRepeats) {
  LogIn();
  EXPECT_EQ(Save("one", "2026-12-22 10:00:00", token_), 302);
  EXPECT_EQ(Save("one", "2026-12-22 10:00:00", token_), 302);  // repeat: not stored
  EXPECT_EQ(Save("one", "2026-12-22 10:00:01", token_), 302);
  EXPECT_EQ(Save("two", "2026-12-22", token_), 302);
  // A refused save answers 200 with a page, where an accepted one redirects with 302.
  EXPECT_EQ(Save("bad date", "tomorrow", token_), 200);
  EXPECT_EQ(Save("wrong token", "2026-12-22 10:00:00", "nope"), 200);

  const std::vector<demo_blog::Post> posts = blog_.Posts();
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].id, 1);
  EXPECT_EQ(posts[1].postdate, "2026-12-22 10:00:01");
  EXPECT_EQ(posts[2].title, "two");
  EXPECT_EQ(posts[2].sort, 9);
  // The request log counts each save that arrived, including the repeat and the two refused ones.
  EXPECT_EQ(blog_.SaveRequests().size(), 6u);

  auto json = client_.Get("/posts.json");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->get_header_value("Content-Type"), "application/json; charset=utf-8");
  // The id is 3 although "two" was the fourth save, as the repeat took no id. The content stands
  // in the JSON with its markup as it was saved.
  EXPECT_NE(json->body.find("{\"id\": 3, \"title\": \"two\", \"category\": 9, \"postdate\": "
                            "\"2026-12-22\", \"content\": \"<b>two</b>\", \"draft\": false}"),
            std::string::npos)
      << json->body;
  auto page = client_.Get("/");
  ASSERT_TRUE(page);
  // The HTML listing has to show the same content escaped, so that saved markup appears as text.
  EXPECT_NE(page->body.find("<pre class=\"content\">&lt;b&gt;two&lt;/b&gt;</pre>"),
            std::string::npos);
}

TEST_F(DemoBlogRules, AdminPagesWantTheLoginCookie) {
  // Without a login every admin page is the login form, and nothing is saved.
  for (const std::string path : {"/admin/", "/admin/write_log.php"}) {
    auto answer = client_.Get(path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_NE(answer->body.find("<title>登录</title>"), std::string::npos) << path;
  }
  // The login check and the token check both refuse with 200, so the empty list of posts is what
  // shows that nothing was saved.
  EXPECT_EQ(Save("t", "2026-12-22 10:00:00", ""), 200);
  EXPECT_TRUE(blog_.Posts().empty());

  LogIn();
  auto start = client_.Get("/admin/");
  ASSERT_TRUE(start);
  EXPECT_NE(start->body.find("<title>管理中心 - 点滴记忆</title>"), std::string::npos);
  auto write = client_.Get("/admin/write_log.php");
  ASSERT_TRUE(write);
  // The category name "A<b>" must come out escaped. The line break and the long indent between the
  // options are part of the compared text.
  EXPECT_NE(write->body.find("<option value=\"7\" >A&lt;b&gt;</option>\n"
                             "                                                <option value=\"9\" "
                             ">C</option>"),
            std::string::npos);
  // A second visit keeps the token cookie and sets none.
  EXPECT_EQ(write->get_header_value_count("Set-Cookie"), 0u);
  // The form still holds the token taken during LogIn, so opening the write page again does not
  // make an earlier token useless.
  EXPECT_NE(write->body.find("value=\"" + token_ + "\""), std::string::npos);
}

// The login cookie stays in place, so the refusal here comes from the missing token cookie and not
// from a missing login.
TEST_F(DemoBlogRules, RightTokenWithoutTokenCookieSavesNothing) {
  LogIn();
  // The cookie's name only begins with this text, hence the prefix test. erase returns the
  // iterator after the removed entry; advancing the erased one would be undefined.
  for (auto it = client_.cookies().begin(); it != client_.cookies().end();) {
    it = it->first.rfind("EM_TOKENCOOKIE_", 0) == 0 ? client_.cookies().erase(it) : std::next(it);
  }
  EXPECT_EQ(Save("t", "2026-12-22 10:00:00", token_), 200);
  EXPECT_TRUE(blog_.Posts().empty());
}

// With save_status set, a save gets that status without a login, a token or a multipart body. The
// request is still parsed and logged, but no post is stored.
TEST(DemoBlogSaveStatus, AnswersEveryPostWithTheGivenStatus) {
  demo_blog::Options options;
  options.password = "pw";
  options.save_status = 503;
  demo_blog::DemoBlog blog(options);
  BlogClient client(blog.Start(0));
  auto answer =
      client.Post("/admin/save_log.php?action=add", "title=x", "application/x-www-form-urlencoded");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 503);
  ASSERT_EQ(blog.SaveRequests().size(), 1u);
  EXPECT_EQ(blog.SaveRequests()[0].title, "x");
  EXPECT_TRUE(blog.Posts().empty());
}

TEST(DemoBlogParsing, MultipartLikeTheBlogsRuntime) {
  struct Case {
    std::string name, body;
    std::optional<Fields> want;
  };
  // An empty optional means the body as a whole is refused, while empty Fields means it was read
  // but named nothing. Only the line break right before a delimiter is cut from a value, so
  // "1\r\n2" keeps its inner one. Header names match in either case, and a field name may stand
  // without quotes.
  for (const Case& c : std::initializer_list<Case>{
           {"CR LF",
            "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n2\r\n--B\r\n"
            "content-disposition: form-data; name=b\r\n\r\n\r\n--B--\r\n",
            Fields{{"a", "1\r\n2"}, {"b", ""}}},
           {"LF alone", "--B\nContent-Disposition: form-data; name=\"a\"\n\nx\n--B--\n",
            Fields{{"a", "x"}}},
           {"part without a name", "--B\r\nX-Other: 1\r\n\r\nv\r\n--B--", Fields{}},
           {"no delimiter first", "junk--B\r\n", std::nullopt},
           {"value never closed", "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv",
            std::nullopt},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(demo_blog::ParseMultipart(c.body, "B"), c.want);
  }
  // Quotes around the boundary are dropped and let it contain a space; the parameter's name
  // matches in either case.
  EXPECT_EQ(demo_blog::MultipartBoundary("multipart/form-data; boundary=\"q q\""), "q q");
  EXPECT_EQ(demo_blog::MultipartBoundary("multipart/form-data; BOUNDARY=x"), "x");
}

TEST(DemoBlogParsing, FormsAndCookies) {
  // The empty piece between two "&" gives no field, while "flag" without "=" gives a field with an
  // empty value.
  EXPECT_EQ(demo_blog::ParseUrlencoded("user=a+b&pw=%26%3D%2B%25&&flag"),
            (Fields{{"user", "a b"}, {"pw", "&=+%"}, {"flag", ""}}));
  // A "%" without two hex digits after it stays as it is, here before "+", before "zz" and before
  // the lone "4"; the "+" still becomes a space.
  EXPECT_EQ(demo_blog::DecodeFormValue("100%+%zz%4"), "100% %zz%4");
  // Blanks around names and values are trimmed, the first of two cookies with the same name wins,
  // and a piece without "=" is dropped.
  EXPECT_EQ(demo_blog::ParseCookies(" a = 1 ; b=x%7Cy; a=2; junk"),
            (Fields{{"a", "1"}, {"b", "x|y"}}));
  EXPECT_EQ(demo_blog::EncodeCookieValue("admin||a b~"), "admin%7C%7Ca+b%7E");
  // Reading skips leading blanks and stops at the first character that is not a digit; a number
  // too large is held at the largest 32-bit value.
  EXPECT_EQ(demo_blog::IntVal(" -12x"), -12);
  EXPECT_EQ(demo_blog::IntVal("99999999999"), 2147483647);
  EXPECT_EQ(demo_blog::JsonString("a\"\\\n\x01"), "\"a\\\"\\\\\\n\\u0001\"");
}

TEST(DemoBlogDatabase, PublishTimesAndRefusedBytesAsTheBlogsDatabaseSeesThem) {
  struct TimeCase {
    std::string text;
    std::optional<long long> want;
  };
  // Midnight of the day is 1797868800, and 10:50 adds 39000 seconds, giving 1797907800. The 1970
  // case shows that 0 is a valid time, distinct from the empty result for text that is no date.
  // Hours without minutes and one-digit seconds are refused.
  for (const TimeCase& c : std::initializer_list<TimeCase>{
           {"2026-12-22 10:50:00", 1797907800},
           {"2026-12-22 10:50", 1797907800},
           {"2026-12-22", 1797868800},
           {"1970-01-01 08:00:00", 0},
           {"", std::nullopt},
           {"tomorrow", std::nullopt},
           {"2026-12-22 10", std::nullopt},
           {"2026-12-22 10:50:0", std::nullopt},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(demo_blog::PostTime(c.text, 8 * 60), c.want);
  }
  // The offset is in minutes. Read as UTC, the same clock time is a moment eight hours later than
  // in UTC+8.
  EXPECT_EQ(demo_blog::PostTime("2026-12-22 10:50:00", 0), 1797907800 + 8 * 3600);

  struct TextCase {
    std::string name, text;
    size_t error_at;
  };
  // Positions count bytes, not characters: "中" takes three bytes, so an error right after it is at
  // 3. The bytes EF BF BF are the highest three-byte character and still pass.
  for (const TextCase& c : std::initializer_list<TextCase>{
           {"ASCII", "plain", std::string::npos},
           {"two and three bytes", "ø€中\xEF\xBF\xBF", std::string::npos},
           {"emoji", "ab😀", 2},
           {"plane 2", "中\xF0\xA0\x80\x80", 3},
           {"lone continuation byte", "a\x80", 1},
           {"overlong", "\xC0\xAF", 0},
           {"cut short", "中\xE4\xB8", 3},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(demo_blog::Utf8mb3ErrorAt(c.text), c.error_at);
  }
  // At most six bytes are shown and "..." marks the rest: here four emoji bytes, the line break
  // and 7F fill the six, and "!" is cut off. Of the last two, 0A is written as an escape and 7F is
  // passed through.
  EXPECT_EQ(demo_blog::PrintableValue("\xF0\x9F\x98\x80"), "\\xF0\\x9F\\x98\\x80");
  EXPECT_EQ(demo_blog::PrintableValue("\xF0\x9F\x98\x80\n\x7F!"),
            "\\xF0\\x9F\\x98\\x80\\x0A\x7F...");
}

TEST(DemoBlogProgram, ServesOnThePortItPrintsAndNeverPrintsAGivenPassword) {
  Started started;
  // With port 0 the real port is known only from the line the program prints, so the test has to
  // read it there.
  StartProgram("--port 0 --password Zq9secret --category 5:Five", 1, started);
  const int port = PortOf(started.lines[0]);
  ASSERT_GT(port, 0) << started.lines[0];
  EXPECT_EQ(started.lines[0].find("Zq9secret"), std::string::npos);

  BlogClient client(port);
  auto answer = client.Get("/posts.json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "[]\n");
  ASSERT_EQ(client
                .Post("/admin/index.php?action=login", "user=admin&pw=Zq9secret",
                      "application/x-www-form-urlencoded")
                ->status,
            302);
  // The argument "5:Five" is split at the colon into the category's id and its name.
  auto write = client.Get("/admin/write_log.php");
  ASSERT_TRUE(write);
  EXPECT_NE(write->body.find("<option value=\"5\" >Five</option>"), std::string::npos);
}

TEST(DemoBlogProgram, WithoutAPasswordMakesOneForTheRun) {
  Started started;
  StartProgram("--port 0", 2, started);
  const std::string prefix = "ferrowick-demo-blog: password for this run: ";
  ASSERT_TRUE(started.lines[1].starts_with(prefix)) << started.lines[1];
  // The password goes into the login form below unencoded, so the login works only if it holds no
  // character that form decoding would change, such as "+" or "%".
  const std::string password = started.lines[1].substr(prefix.size());
  EXPECT_EQ(password.size(), 12u);

  BlogClient client(PortOf(started.lines[0]));
  auto login = client.Post("/admin/index.php?action=login", "user=admin&pw=" + password,
                           "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 302);
}

// The order of the three saves matters: the refused one must not use up the session's single save,
// the stored one does, and the third then finds the session ended.
TEST(DemoBlogProgram, EndsSessionsAndRefusesFourByteTextWhenAskedTo) {
  Started started;
  StartProgram("--port 0 --utf8mb3 --password pw --session-posts 1", 1, started);
  BlogClient client(PortOf(started.lines[0]));
  ASSERT_EQ(client
                .Post("/admin/index.php?action=login", "user=admin&pw=pw",
                      "application/x-www-form-urlencoded")
                ->status,
            302);
  ASSERT_EQ(client.Get("/admin/write_log.php")->status, 200);
  const std::string token = client.Cookie("EM_TOKENCOOKIE_");
  auto save = [&](const std::string& title) {
    return client.Post("/admin/save_log.php?action=add",
                       MultipartBody(kBoundary, {{"title", title},
                                                 {"content", "<p>x</p>"},
                                                 {"postdate", "2026-12-22 10:00:00"},
                                                 {"token", token}}),
                       std::string("multipart/form-data; boundary=") + kBoundary);
  };
  auto refused = save("表情😀");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 200);
  // The error names the SELECT that looks for a repeat, so a four-byte title is refused before any
  // insert is tried.
  EXPECT_NE(
      refused->body.find("<p>SQL语句执行错误: SELECT gid FROM emlog_blog WHERE title='表情😀'"),
      std::string::npos)
      << refused->body;
  auto stored = save("plain");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 302);
  // The session's one save is used up.
  auto ended = save("again");
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status, 200);
  // A refused save and an ended session both answer 200; the login form in the body tells them
  // apart.
  EXPECT_NE(ended->body.find("action=\"./index.php?action=login\""), std::string::npos);
  auto json = client.Get("/posts.json");
  ASSERT_TRUE(json);
  EXPECT_NE(json->body.find("\"title\": \"plain\""), std::string::npos);
  EXPECT_EQ(json->body.find("again"), std::string::npos);
}

// Each run has to end by itself with a failure status: a port above 65535, an unknown option, a
// negative count and an option without its value. If one were accepted, the server would keep
// running and the call would not return.
TEST(DemoBlogProgram, RefusesABadArgument) {
  const std::string program = FERROWICK_DEMO_BLOG_PROGRAM;
  EXPECT_NE(std::system((program + " --port 99999 >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system((program + " --bogus >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system((program + " --session-posts -1 >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system((program + " --session-posts >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
}  // namespace ferrowick::publish::testing
