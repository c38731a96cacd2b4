// 4-byte UTF-8 on the demo blog: started as a blog whose database connection
// is MySQL's 3-byte `utf8`, it refuses such text with the blog's SQL error
// page (compared with the page a stock emlog 6.0.0 served) and stores
// nothing; as a utf8mb4 blog it stores the text byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tools/emlog_fixtures.h"

namespace ferrowick::publish::testing {
namespace {

// 2026-12-22 10:50:00 in the blog's time zone (UTC+8), as the blog stores it.
constexpr char kPostDate[] = "2026-12-22 10:50:00";
// Names the same moment as kPostDate, so the two must be changed together: the form sends the one
// and the expected insert shows the other.
constexpr char kPostTime[] = "1797907800";

// The captured error box page with `message` in place of its own.
std::string ErrorBoxPage(const std::string& message) {
  // Keeps the rest of the captured page byte for byte and swaps only the text between the opening
  // of the box and its back link, so a test can compare a whole page for any message.
  std::string page = Fixture("save-4byte-utf8-response.html");
  const std::string open = "<div class=\"main\">\n<p>";
  const size_t from = page.find(open) + open.size();
  const size_t to = page.find("</p><p><a href=\"javascript:history.back(-1);\">");
  // ASSERT_ macros need a function that returns void, so the check here can only record the
  // failure.
  EXPECT_NE(to, std::string::npos);
  return page.replace(from, to - from, message);
}

// The insert the blog sends for the form of SaveForm with these values.
std::string Insert(const std::string& title, const std::string& alias, const std::string& content,
                   const std::string& excerpt, const std::string& date,
                   const std::string& password) {
  // The values go in unescaped, so this fits only values without quotes or backslashes. Author 1,
  // sort 3 and the "y" for remarks are what SaveForm sends by default. The uneven spaces around
  // the column names belong to the compared text.
  return "INSERT INTO emlog_blog (title,alias,content,excerpt,author,sortid,date,top ,sortop "
         ",allow_remark,hide,checked,password) VALUES ('" +
         title + "','" + alias + "','" + content + "','" + excerpt + "','1','3','" + date +
         "','n','n','y','n','y','" + password + "')";
}

// Runs the shared fixture with the three-byte option on; the rest of the options, the password
// among them, stay the same, so the inherited login helpers still work.
class DemoBlogUtf8mb3 : public DemoBlogFixture {
 protected:
  // Utf8mb3 is called before the base class is constructed, which is why it has to be static.
  DemoBlogUtf8mb3() : DemoBlogFixture(Utf8mb3()) {}

  static demo_blog::Options Utf8mb3() {
    demo_blog::Options options = Options();
    options.utf8mb3 = true;
    return options;
  }
};

// The error page repeats the failing statement, so the title and date sent here have to be those
// of the captured page for the bodies to match.
TEST_F(DemoBlogUtf8mb3, FourByteTitleGetsTheBlogsSqlErrorPage) {
  BlogClient client(port_);
  const std::string token = LogInForToken(client);
  auto answer = Save(client, "表情😀测试", "<p>表情😀测试</p>", kPostDate, token);
  ExpectHeadersLike("save-4byte-utf8-response-headers.txt", answer);
  EXPECT_EQ(answer->body, Fixture("save-4byte-utf8-response.html"));
  EXPECT_TRUE(blog_.Posts().empty());
  ASSERT_EQ(blog_.SaveRequests().size(), 1u);
  // The refused save is still logged, and with status 200: the blog reports the SQL error in the
  // page, not in the status.
  EXPECT_EQ(blog_.SaveRequests()[0].answer_status, 200);
}

// Titles in three-byte text pass the lookup for repeats, so the insert is reached and its columns
// are checked in order: alias, content, excerpt, date, password. The first bad one is named. With
// both alias and content bad the error names alias, and an empty date is reported after a bad
// content but before a bad password. A four-byte title fails earlier, in the lookup itself.
TEST_F(DemoBlogUtf8mb3, EachTextColumnIsRefusedByNameInTheInsertsOrder) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string message;  // the text of the error box
  };
  const std::string sql_error = "SQL语句执行错误: ";
  // Starts with the quote that closes the shown value and ends with the one that opens the
  // column's name, which each case adds.
  const std::string column = "' for column `emlog`.`emlog_blog`.`";
  BlogClient client(port_);
  const std::string token = LogInForToken(client);
  // The shown value starts at the first refused byte and runs for at most six bytes. For
  // "<p>😀测试</p>" that is the emoji's four bytes and the first two of "测", then "..."; for "a😀b"
  // the five bytes left fit without dots. In the case that is not UTF-8, C3 is refused because "("
  // cannot continue it.
  for (
      const Case& c : std::initializer_list<Case>{
          {"content",
           {{"title", "正文"}, {"content", "<p>😀测试</p>"}, {"postdate", kPostDate}},
           sql_error + Insert("正文", "", "<p>😀测试</p>", "", kPostTime, "") +
               "<br />Incorrect string value: '\\xF0\\x9F\\x98\\x80\\xE6\\xB5..." + column +
               "content` at row 1"},
          {"plane-2 character in the excerpt",
           {{"title", "摘要"}, {"excerpt", "𠀀"}, {"postdate", kPostDate}},
           sql_error + Insert("摘要", "", "", "𠀀", kPostTime, "") +
               "<br />Incorrect string value: '\\xF0\\xA0\\x80\\x80" + column +
               "excerpt` at row 1"},
          {"alias before content",
           {{"title", "别名"}, {"alias", "a😀b"}, {"content", "😀"}, {"postdate", kPostDate}},
           sql_error + Insert("别名", "a😀b", "😀", "", kPostTime, "") +
               "<br />Incorrect string value: '\\xF0\\x9F\\x98\\x80b" + column + "alias` at row 1"},
          {"password",
           {{"title", "密码"}, {"password", "p😀"}, {"postdate", kPostDate}},
           sql_error + Insert("密码", "", "", "", kPostTime, "p😀") +
               "<br />Incorrect string value: '\\xF0\\x9F\\x98\\x80" + column +
               "password` at row 1"},
          {"content before an empty date",
           {{"title", "空日期"}, {"content", "x😀"}, {"postdate", ""}},
           sql_error + Insert("空日期", "", "x😀", "", "", "") +
               "<br />Incorrect string value: '\\xF0\\x9F\\x98\\x80" + column +
               "content` at row 1"},
          {"an empty date before the password",
           {{"title", "空日期二"}, {"password", "😀"}, {"postdate", ""}},
           sql_error + Insert("空日期二", "", "", "", "", "😀") +
               "<br />Incorrect integer value: '' for column `emlog`.`emlog_blog`.`date` at row 1"},
          {"title with a quote and no date",
           {{"title", "It's 😀"}, {"content", "😀"}, {"postdate", ""}},
           sql_error + "SELECT gid FROM emlog_blog WHERE title='It\\'s 😀' and date='' LIMIT 1" +
               "<br />Illegal mix of collations (utf8mb4_general_ci,IMPLICIT) and "
               "(utf8mb3_general_ci,COERCIBLE) for operation '='"},
          {"bytes that are not UTF-8",
           {{"title", "乱码"}, {"content", "ab\xC3(cdefgh"}, {"postdate", kPostDate}},
           sql_error + Insert("乱码", "", "ab\xC3(cdefgh", "", kPostTime, "") +
               "<br />Incorrect string value: '\\xC3(cdef..." + column + "content` at row 1"},
      }) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> fields = c.fields;
    // The token is known only at run time, so it is added to a copy of the case's fields. One
    // login serves the whole loop, since a refused save leaves the session and its token usable.
    fields.emplace_back("token", token);
    auto answer = SaveForm(client, fields);
    ExpectHeadersLike("save-4byte-utf8-response-headers.txt", answer);
    EXPECT_EQ(answer->body, ErrorBoxPage(c.message));
  }
  EXPECT_TRUE(blog_.Posts().empty());
}

TEST_F(DemoBlogUtf8mb3, StoresTextOfTheBasicPlane) {
  // Mixes characters of two and three bytes. The last one, EF BF BD, is the replacement character:
  // it often marks broken text but is itself valid and must be stored.
  const std::string text = "中文 한국어 øß€ \xEF\xBF\xBD";
  BlogClient client(port_);
  const std::string token = LogInForToken(client);
  auto answer = Save(client, text, "<p>" + text + "</p>", kPostDate, token);
  ExpectHeadersLike("save-post-response-headers.txt", answer);
  ASSERT_EQ(blog_.Posts().size(), 1u);
  EXPECT_EQ(blog_.Posts()[0].title, text);
  EXPECT_EQ(blog_.Posts()[0].content, "<p>" + text + "</p>");
}

// Uses the base fixture directly, so the three-byte option keeps its default. Title, content,
// excerpt, alias and password each carry a four-byte character, the same five columns the refusing
// blog checks.
TEST_F(DemoBlogFixture, Utf8mb4BlogStoresFourByteTextByteForByte) {
  const std::string title = "表情😀测试𠀀";
  // The escapes spell out the bytes of four-byte characters, so the comparison does not rest on
  // how an editor shows them.
  const std::string content = "<p>😀 \xF0\xA0\x80\x80 \xF0\x9F\x8C\x8F</p>";
  BlogClient client(port_);
  const std::string token = LogInForToken(client);
  auto answer = SaveForm(client, {{"title", title},
                                  {"content", content},
                                  {"excerpt", "😀"},
                                  {"alias", "a😀"},
                                  {"password", "p😀"},
                                  {"postdate", kPostDate},
                                  {"token", token}});
  ExpectHeadersLike("save-post-response-headers.txt", answer);
  ASSERT_EQ(blog_.Posts().size(), 1u);
  const demo_blog::Post post = blog_.Posts()[0];
  EXPECT_EQ(post.title, title);
  EXPECT_EQ(post.content, content);
  EXPECT_EQ(post.excerpt, "😀");
  EXPECT_EQ(post.alias, "a😀");
  EXPECT_EQ(post.password, "p😀");
  auto json = client.Get("/posts.json");
  ASSERT_TRUE(json);
  EXPECT_NE(json->body.find("\"title\": \"" + title + "\""), std::string::npos) << json->body;
  EXPECT_NE(json->body.find("\"content\": \"" + content + "\""), std::string::npos) << json->body;
}

}  // namespace
}  // namespace ferrowick::publish::testing
