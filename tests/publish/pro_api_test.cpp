// The emlog pro client against the answers a real emlog pro 2.6.27 gave,
// replayed byte for byte from loopback, with the requests it sends compared
// with the captured ones: the signature, the login's two calls, the posting
// run's forms, its outcomes, and the unregistered-install limit.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "publish/blog_runs.h"
#include "publish/pro/api_call.h"
#include "publish/pro/api_signing.h"
#include "publish/pro/pro_login.h"
#include "publish/pro/pro_posting.h"
#include "publish/pro_fixture_blog.h"
#include "publish/publish_rig.h"
#include "support/raw_server.h"
#include "ui/blog_kind.h"

namespace ferrowick::publish::testing {
namespace {

using ferrowick::testing::RecordedRequest;

// A memory window set to emlog pro with the fixtures' key, and a session
// pointed at `site`, with the rows given (UTF-8 titles; contents "<p>" +
// title + "</p>" unless given).
struct ProRig {
  // Sets site, blog kind and key before any row goes in, so a test can start a run straight after
  // construction. Titles become rows in the order given, which makes the last title the bottom row
  // and the first one a posting run sends.
  explicit ProRig(const std::string& site, std::vector<std::string> titles = {}) {
    session.SetSite(site);
    window.SetChoiceIndex(ui::kChoiceBlogKind, static_cast<int>(ui::BlogKind::kEmlogPro));
    window.SetFieldText(ui::kFieldPassword, kProKey);
    for (const std::string& title : titles) AddRow(title, "<p>" + title + "</p>");
    // The context holds pointers to this rig's own window and session. A copied or moved rig would
    // keep pointing at the members of the old one, so use each rig where it was built.
    context = {.window = &window, .session = &session};
  }
  // Fills column 0 with the one-based row number (row 0 shows "1"), column 1 with the title and
  // column 2 with the content, both converted from UTF-8. The status column is left alone for the
  // run to write.
  void AddRow(const std::string& title, const std::string& content) {
    const int row = window.AppendRow(ui::Table::kResults);
    window.SetCell(ui::Table::kResults, row, 0, std::to_string(row + 1));
    window.SetCell(ui::Table::kResults, row, 1, T(title));
    window.SetCell(ui::Table::kResults, row, 2, T(content));
  }
  // Reads the status cells from top to bottom, while posting goes from bottom to top. In the
  // expected lists the first status therefore belongs to the row handled last.
  std::vector<std::string> Statuses() {
    std::vector<std::string> statuses;
    for (int row = 0; row < window.RowCount(ui::Table::kResults); ++row) {
      statuses.push_back(U(window.Cell(ui::Table::kResults, row, ui::kResultsStatusColumn)));
    }
    return statuses;
  }
  MemoryWindow window;
  Session session;
  PublishContext context;
};

// The request's query or body signs with the fixtures' key, and the key
// itself is nowhere in it.
void ExpectSigned(const RecordedRequest& request, std::string_view fields) {
  // Searches the whole raw request, so the key may not turn up in a header either.
  EXPECT_EQ(request.raw.find(kProKey), std::string::npos) << request.raw;
  const std::string time = FormValue(fields, "req_time");
  // A fatal assertion in a helper returns from the helper alone. The calling test carries on with
  // its own checks.
  ASSERT_FALSE(time.empty()) << fields;
  // The signature is the MD5 of the time text followed directly by the key. It is recomputed from
  // the time the request itself carries, so the check does not depend on the clock.
  EXPECT_EQ(FormValue(fields, "req_sign"), pro::Md5Hex(time + kProKey));
  EXPECT_EQ(FormValue(fields, "api_key"), "");
}

// Takes the text between the first "?" and the last space, which stands before the HTTP version:
// "GET /?a=1&b=2 HTTP/1.1" gives "a=1&b=2". With no "?" the start wraps round to 0 and the line up
// to that last space comes back.
std::string Query(const RecordedRequest& request) {
  const std::string& line = request.request_line;
  const std::size_t start = line.find('?');
  return line.substr(start + 1, line.rfind(' ') - start - 1);
}

TEST(ProSigning, MatchesTheSignatureTheBlogAccepted) {
  // Fixture 17: req_time 1797936811 signed with the blog's key was accepted.
  const RecordedRequest captured = CapturedRequest("17-article_post-req_sign");
  // Rebuilds the expected text from the captured form, time first and signature second, so field
  // order and joining are checked along with the digest.
  const std::string expected = "req_time=" + FormValue(captured.body, "req_time") +
                               "&req_sign=" + FormValue(captured.body, "req_sign");
  // The time is passed in rather than read from a clock, which is what makes a recorded signature
  // reproducible. The literal has to equal the captured req_time.
  EXPECT_EQ(pro::SignedFields(kProKey, 1797936811), expected);
  EXPECT_EQ(pro::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(pro::SignedFields("", 1797936811), "");
}

TEST(ProLogin, ListsTheCategoriesInTheBlogsOrderAfterTheKeyIsAccepted) {
  // The answers are listed in the order of the login's calls: first the category list, then the
  // draft list, which is the call that proves the key.
  ProFixtureBlog blog({ProAnswer("01-sort_list-ok"), ProAnswer("47-draft_list")});
  ProRig rig(blog.SiteAddress());
  EXPECT_TRUE(RunBlogLogin(rig.context));

  EXPECT_EQ(rig.window.Categories(), (std::vector<text::Text>{"1", "2", "3"}));
  EXPECT_TRUE(rig.window.StatusVisible());
  EXPECT_EQ(U(rig.window.StatusText()), "登录成功");
  EXPECT_EQ(LogMessages(rig.window), (std::vector<std::string>{"登录成功"}));

  const std::vector<RecordedRequest> requests = blog.Requests();
  // Fatal, because the lines below index both requests.
  ASSERT_EQ(requests.size(), 2u);
  const RecordedRequest sorts = CapturedRequest("01-sort_list-ok");
  const RecordedRequest drafts = CapturedRequest("47-draft_list");
  // Pairs each sent request with the captured one of the same call, so the same checks cover both
  // and the order of the calls is fixed too.
  for (const auto& [sent, captured] : {std::pair{requests[0], sorts}, std::pair{requests[1], drafts}}) {
    SCOPED_TRACE(captured.request_line);
    // The method and rest-api first, as captured; the key's place signed instead.
    const std::string method = captured.request_line.substr(0, captured.request_line.find("&api_key="));
    EXPECT_TRUE(sent.request_line.starts_with(method + "&req_time=")) << sent.request_line;
    EXPECT_TRUE(sent.request_line.ends_with(" HTTP/1.1"));
    ExpectSigned(sent, Query(sent));
    // Comparing the full list of names in order also rules out an extra field, such as a leftover
    // api_key.
    EXPECT_EQ(FormNames(Query(sent)), (std::vector<std::string>{"rest-api", "req_time", "req_sign"}));
    EXPECT_EQ(sent.body, "");
  }
}

TEST(ProLogin, ARefusalShowsTheBlogsReasonAndListsNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    std::string reason;
    // Shows where the login gave up: 1 when the category list already failed, 2 when only the
    // draft list did.
    std::size_t requests;
  };
  for (const Case& c : std::vector<Case>{
           // sort_list takes any key; the draft list refuses a wrong one.
           {"wrong key", {ProAnswer("01-sort_list-ok"), ProAnswer("15-article_post-wrong-key")},
            "auth error", 2},
           {"API switched off", {ProAnswer("05-sort_list-api-off")}, "api is closed", 1},
           // Valid JSON nested 300,000 arrays deep in the data: refused
           // unread, without recursing through it.
           {"JSON nested too deep",
            {ProFixture("01-sort_list-ok-headers.txt") + R"({"code":0,"msg":"ok","data":)" +
             std::string(300000, '[') + std::string(300000, ']') + "}"},
            "接口返回的内容无法解析", 1},
           {"JSON nested too deep in the draft list",
            {ProAnswer("01-sort_list-ok"),
             ProFixture("47-draft_list-headers.txt") + std::string(100, '[') +
                 std::string(100, ']')},
            "接口返回的内容无法解析", 2},
           // Not the API's answer at all: said so, not "200".
           {"a page that is not the API's",
            {ProFixture("01-sort_list-ok-headers.txt") + "<html><body>blog</body></html>"},
            "接口返回的内容无法解析", 1},
       }) {
    SCOPED_TRACE(c.name);
    // A new blog and rig for each case keep requests and log lines from carrying over into the
    // next one.
    ProFixtureBlog blog(c.answers);
    ProRig rig(blog.SiteAddress());
    EXPECT_FALSE(RunBlogLogin(rig.context));
    EXPECT_EQ(U(rig.window.StatusText()), c.reason);
    EXPECT_EQ(LogMessages(rig.window), (std::vector<std::string>{c.reason}));
    // This matters most in the cases with two requests: the category list had arrived intact, yet
    // nothing may be shown until the draft list has accepted the key.
    EXPECT_TRUE(rig.window.Categories().empty());
    EXPECT_EQ(blog.Requests().size(), c.requests);
  }
}

TEST(ProLogin, AnUnreachableBlogSaysWhy) {
  std::string site;
  {
    // The server lives only long enough to yield a loopback address. It is gone at the closing
    // brace, so the login then calls an address where it no longer answers.
    ferrowick::testing::RawServer gone(ferrowick::testing::RawServer::Reply(""));
    site = gone.Url("");
  }
  ProRig rig(site);
  EXPECT_FALSE(pro::RunProLogin(rig.context));
  // Only the leading code is compared; the wording after it is left open.
  EXPECT_EQ(U(rig.window.StatusText()).substr(0, 3), "711");
  EXPECT_TRUE(rig.window.Categories().empty());
}

TEST(ProPosting, PostsEveryRowFromTheLastWithOnePublishTimeAndTheChosenCategory) {
  // One recorded answer serves all three requests, which is why the three rows end with the same
  // id 2.
  ProFixtureBlog blog({ProAnswer("09-article_post-form-published")});
  ProRig rig(blog.SiteAddress(), {"第一篇", "Second & more", "third/3"});
  rig.window.AddCategory("1");
  rig.window.AddCategory("2");
  // No login runs here, so the categories are added by hand. Index 1 is the second entry, "2", and
  // the sort_id of 2 checked below shows that the entry's text is sent, not its index.
  rig.window.SelectCategory(1);
  pro::RunProPosting(rig.context);

  const RecordedRequest captured = CapturedRequest("09-article_post-form-published");
  const std::vector<RecordedRequest> requests = blog.Requests();
  ASSERT_EQ(requests.size(), 3u);
  const std::vector<std::string> titles = {"third/3", "Second & more", "第一篇"};
  // As curl encoded the captured form: "/" too, as the blog's routing needs.
  const std::vector<std::string> encoded = {"third%2F3", "Second+%26+more",
                                            "%E7%AC%AC%E4%B8%80%E7%AF%87"};
  // Requests are recorded as they arrive, so request n belongs to title n of the reversed list.
  for (std::size_t n = 0; n < requests.size(); ++n) {
    const RecordedRequest& sent = requests[n];
    SCOPED_TRACE(titles[n]);
    EXPECT_EQ(sent.request_line, captured.request_line);
    EXPECT_EQ(sent.Header("Content-Type"), captured.Header("Content-Type"));
    ExpectSigned(sent, sent.body);
    // The captured form's fields in its order, the key's place signed, no tags.
    EXPECT_EQ(FormNames(sent.body), (std::vector<std::string>{"req_time", "req_sign", "title",
                                                              "content", "sort_id", "post_date",
                                                              "draft"}));
    EXPECT_EQ(FormValue(sent.body, "title"), encoded[n]);
    // FormValue hands back the text still encoded, so these comparisons pin the encoding itself:
    // "<p>" travels as %3Cp%3E and "</p>" as %3C%2Fp%3E.
    EXPECT_EQ(FormValue(sent.body, "content"), "%3Cp%3E" + encoded[n] + "%3C%2Fp%3E");
    EXPECT_EQ(FormValue(sent.body, "sort_id"), "2");
    EXPECT_EQ(FormValue(sent.body, "draft"), FormValue(captured.body, "draft"));
    // The captured form's date without a zone was read in the blog's; this
    // one carries the local clock's offset (ISO 8601, "+" encoded).
    EXPECT_TRUE(std::regex_match(
        FormValue(sent.body, "post_date"),
        std::regex(
            "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}%3A[0-9]{2}%3A[0-9]{2}(%2B|-)[0-9]{2}%3A[0-9]{2}")))
        << FormValue(sent.body, "post_date");
    // The time is fixed once for the run. Rows sent in different seconds would otherwise get
    // different dates.
    EXPECT_EQ(FormValue(sent.body, "post_date"), FormValue(requests[0].body, "post_date"));
  }
  EXPECT_EQ(rig.Statuses(), (std::vector<std::string>{"已发布 (id 2)", "已发布 (id 2)", "已发布 (id 2)"}));
  EXPECT_EQ(LogMessages(rig.window),
            (std::vector<std::string>{"正在发布：third/3", "正在发布：Second & more",
                                      "正在发布：第一篇", "所有文章发布完成~！"}));
}

TEST(ProPosting, ADraftIsSentAsOneAndShownAsOne) {
  ProFixtureBlog blog({ProAnswer("10-article_post-form-draft")});
  ProRig rig(blog.SiteAddress(), {"草稿一篇"});
  // The draft choice comes from the context's rules, so it has to be set before the run starts.
  rig.context.rules.drafts = true;
  pro::RunProPosting(rig.context);
  ASSERT_EQ(blog.Requests().size(), 1u);
  EXPECT_EQ(FormValue(blog.Requests()[0].body, "draft"),
            FormValue(CapturedRequest("10-article_post-form-draft").body, "draft"));
  EXPECT_EQ(FormValue(blog.Requests()[0].body, "draft"), "y");
  EXPECT_EQ(rig.Statuses(), (std::vector<std::string>{"草稿 (id 3)"}));
}

TEST(ProPosting, EmojiGoAsPlainUtf8AsTheBlogStoredThem) {
  // Fixture 21's title and content, which the blog stored intact.
  const RecordedRequest captured = CapturedRequest("21-article_post-emoji");
  // Undoes form encoding: "+" becomes a space and "%F0" the single byte F0, with i stepping over
  // the two digits. A "%" with fewer than two characters after it is copied as it is; two
  // characters that do not start a hex number would make std::stoi throw.
  auto decoded = [](const std::string& encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      if (encoded[i] == '+') {
        out += ' ';
      } else if (encoded[i] == '%' && i + 2 < encoded.size()) {
        out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += encoded[i];
      }
    }
    return out;
  };
  const std::string title = decoded(FormValue(captured.body, "title"));
  const std::string content = decoded(FormValue(captured.body, "content"));
  // Makes sure the capture really contains the emoji. Without it the comparisons below could pass
  // on plain text.
  ASSERT_NE(title.find("\xF0\x9F\x98\x80"), std::string::npos);  // 😀

  ProFixtureBlog blog({ProAnswer("21-article_post-emoji")});
  ProRig rig(blog.SiteAddress());
  rig.AddRow(title, content);
  pro::RunProPosting(rig.context);
  ASSERT_EQ(blog.Requests().size(), 1u);
  const std::string body = blog.Requests()[0].body;
  // A round trip: the captured value was decoded into the row, and the client's encoding of it
  // must give the captured bytes again. The "%26%23" searched for below is an encoded "&#".
  EXPECT_EQ(FormValue(body, "title"), FormValue(captured.body, "title"));
  EXPECT_EQ(FormValue(body, "content"), FormValue(captured.body, "content"));
  EXPECT_EQ(body.find("%26%23"), std::string::npos);  // no numeric reference
  EXPECT_EQ(rig.Statuses(), (std::vector<std::string>{"已发布 (id 9)"}));
}

TEST(ProPosting, RefusalsFailTheRowWithTheBlogsReason) {
  struct Case {
    const char* name;
    std::string answer;
    std::string reason;
  };
  for (const Case& c : std::vector<Case>{
           {"wrong key", ProAnswer("15-article_post-wrong-key"), "auth error"},
           {"database error page", ProAnswer("25-article_post-title-513-chars", true),
            "error: 1406 , Data too long for column 'title' at row 1"},
       }) {
    SCOPED_TRACE(c.name);
    // The refusal goes to "two", the bottom row, and the second answer to "one". An ordinary
    // refusal thus fails its own row only, and the run goes on.
    ProFixtureBlog blog({c.answer, ProAnswer("09-article_post-form-published")});
    ProRig rig(blog.SiteAddress(), {"one", "two"});
    pro::RunProPosting(rig.context);
    EXPECT_EQ(blog.Requests().size(), 2u);
    EXPECT_EQ(rig.Statuses(), (std::vector<std::string>{"已发布 (id 2)", "失败：" + c.reason}));
    EXPECT_EQ(LogMessages(rig.window),
              (std::vector<std::string>{"文章发布失败：two", c.reason, "正在发布：one",
                                        "所有文章发布完成~！"}));
  }
}

TEST(ProPosting, ATitleLongerThanTheBlogKeepsIsRefusedBeforeSending) {
  ProFixtureBlog blog({ProAnswer("09-article_post-form-published")});
  ProRig rig(blog.SiteAddress());
  std::string longest;
  // Each 字 takes three bytes in UTF-8, so this title is 512 characters but 1536 bytes. Its
  // acceptance shows that the limit counts characters.
  for (int n = 0; n < 512; ++n) longest += "字";
  rig.AddRow(longest, "<p>512</p>");
  // At 513 characters this row is one over. As the bottom row it is handled first, so its refusal
  // must also not keep the row above from being sent.
  rig.AddRow(longest + "T", "<p>513</p>");
  pro::RunProPosting(rig.context);
  ASSERT_EQ(blog.Requests().size(), 1u);
  EXPECT_EQ(FormValue(blog.Requests()[0].body, "content"), "%3Cp%3E512%3C%2Fp%3E");
  EXPECT_EQ(rig.Statuses(),
            (std::vector<std::string>{"已发布 (id 2)", "失败：标题超过 512 个字符"}));
  // Index 1 is the second log line; the reason follows the line that reports the failed row, as it
  // does for the blog's own refusals.
  EXPECT_EQ(LogMessages(rig.window)[1], "标题超过 512 个字符");
}

TEST(ProPosting, TheUnregisteredLimitStopsTheRunOnce) {
  ProFixtureBlog blog({ProAnswer("09-article_post-form-published"),
                       ProAnswer("51-article_post-unregistered-limit")});
  ProRig rig(blog.SiteAddress(), {"a", "b", "c", "d"});
  pro::RunProPosting(rig.context);
  EXPECT_EQ(blog.Requests().size(), 2u);  // d, then c refused; b and a never sent
  // The rows never sent carry the same reason as the refused one, so none is left looking
  // unhandled.
  EXPECT_EQ(rig.Statuses(), (std::vector<std::string>{"失败：未注册的版本", "失败：未注册的版本",
                                                      "失败：未注册的版本", "已发布 (id 2)"}));
  // The reason is logged once, after the row that met the limit. The rows behind it get just their
  // failure line, and the closing line still appears.
  EXPECT_EQ(LogMessages(rig.window),
            (std::vector<std::string>{"正在发布：d", "文章发布失败：c", "未注册的版本",
                                      "文章发布失败：b", "文章发布失败：a",
                                      "所有文章发布完成~！"}));
}

// The posting speaks the kind of the login, whatever 博客类型 says (emlog pro
// in this rig).
TEST(ProPosting, AnEmlog6LoginStillPostsToTheAdminPages) {
  ProFixtureBlog blog({ProAnswer("09-article_post-form-published")});
  ProRig rig(blog.SiteAddress(), {"x"});
  // Records an emlog 6 login while the window's choice stays on emlog pro, so the two disagree.
  rig.session.SetLogin(BlogLogin{.kind = ui::BlogKind::kEmlog6, .site = blog.SiteAddress()});
  // Goes through the general entry point, since that is where the kind is picked; RunProPosting
  // would skip the choice under test.
  RunBlogPosting(rig.context);
  ASSERT_EQ(blog.Requests().size(), 1u);
  EXPECT_EQ(blog.Requests()[0].request_line, "POST /admin/save_log.php?action=add HTTP/1.1");
}

TEST(ProAnswers, OnlyA200JsonAnswerWithCodeZeroIsDone) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool done;
    std::string reason;
  };
  // The reason is the answer's msg if it has one, even "ok" beside a status of 500. Otherwise it
  // is the status number, or for a 200 the text saying that the answer could not be parsed. The
  // outer object counts as a level: 63 arrays inside it make 64 and pass, 64 make 65 and are
  // refused.
  for (const Case& c : std::vector<Case>{
           {"ok", 200, R"({"code":0,"msg":"ok","data":{"article_id":7}})", true, ""},
           {"code 0 but 500", 500, R"({"code":0,"msg":"ok","data":""})", false, "ok"},
           {"refusal", 400, R"({"code":1,"msg":"parameter error","data":""})", false,
            "parameter error"},
           {"no msg", 400, R"({"code":1})", false, "400"},
           {"home page", 200, "<html><body>blog</body></html>", false, "接口返回的内容无法解析"},
           {"not an object", 200, "[0]", false, "接口返回的内容无法解析"},
           {"not the API's, not 200", 404, "<html><body>gone</body></html>", false, "404"},
           {"64 levels deep", 200,
            R"({"code":0,"data":)" + std::string(63, '[') + std::string(63, ']') + "}", true, ""},
           {"65 levels deep", 200,
            R"({"code":0,"data":)" + std::string(64, '[') + std::string(64, ']') + "}", false,
            "接口返回的内容无法解析"},
           {"deep past the stack", 200, std::string(1000000, '{'), false,
            "接口返回的内容无法解析"},
       }) {
    SCOPED_TRACE(c.name);
    // The response is built by hand, so reading an answer is tested without a server or a window.
    http::ComResponse response;
    response.status_code = c.status;
    response.body = c.body;
    const pro::ApiAnswer answer = pro::ReadApiAnswer(response);
    EXPECT_EQ(answer.done, c.done);
    EXPECT_EQ(U(answer.reason), c.reason);
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
