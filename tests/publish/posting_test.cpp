// The posting run against the demo blog on loopback, with a memory window.
#include "publish/posting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "publish/login.h"
#include "publish/post_body.h"
#include "publish/publish_rig.h"

namespace ferrowick::publish::testing {
namespace {

// Runs RunPosting against a demo blog and compares what arrived with what the window shows
// afterwards. A test fills the Results table of its rig, calls RunPosting, and then reads the
// blog's stored posts or its save requests together with the log and the status column.
// SaveRequests also counts saves the blog refused, while Posts holds the accepted ones. Rows go
// out from the last to the first, so index 0 of either list is the bottom row of the table. Login
// has to come before the run, because the save page answers with the login form otherwise.
std::vector<std::string> Titles(const std::vector<demo_blog::Post>& posts) {
  std::vector<std::string> titles;
  for (const demo_blog::Post& post : posts) titles.push_back(post.title);
  return titles;
}

// A rig whose session is logged in and whose category 2 is selected.
struct LoggedInRig : BlogRig {
  // The base is built first, so the blog and the context exist before the body logs in. The login
  // leaves one line in the log, which tests that compare the full log have to expect.
  explicit LoggedInRig(demo_blog::Options options = DefaultOptions())
      : BlogRig(std::move(options)) {
    // EXPECT is used because the fatal ASSERT macros cannot stand in a constructor. After a failed
    // login the test therefore runs on and fails in its later checks as well.
    EXPECT_TRUE(RunLogin(context));
    // The argument is a position counted from 0, while the form carries the category's id:
    // position 1 arrives at the blog as sort 2.
    window.SelectCategory(1);
  }
};

TEST(RunPosting, PostsRowsFromTheLastToTheFirstWithOnePublishTime) {
  LoggedInRig rig;
  rig.AddResult("第一篇", "<p>一</p>");
  rig.AddResult("第二篇", "<p>二</p>");
  rig.AddResult("第三篇", "<p>三</p>");

  RunPosting(rig.context);

  const std::vector<demo_blog::Post> posts = rig.blog.Posts();
  // The list is in the order of arrival, so it shows directly that the bottom row was sent first.
  EXPECT_EQ(Titles(posts), (std::vector<std::string>{"第三篇", "第二篇", "第一篇"}));
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_TRUE(std::regex_match(posts[0].postdate,
                               std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << posts[0].postdate;
  // All rows must carry one time, so it has to be taken once for the run. Read separately for each
  // row, it could differ as soon as the clock moved on a second.
  for (const demo_blog::Post& post : posts) {
    EXPECT_EQ(post.postdate, posts[0].postdate);
    EXPECT_EQ(post.sort, 2);
  }
  // The last post to arrive is row 0, so this also shows that title and content were taken from
  // the same row.
  EXPECT_EQ(posts[2].content, "<p>一</p>");
  EXPECT_EQ(LogMessages(rig.window),
            (std::vector<std::string>{"登录成功", "正在发布：第三篇", "正在发布：第二篇",
                                      "正在发布：第一篇", "所有文章发布完成~！"}));
}

// The boundary a post went out with, from its Content-Type.
std::string BoundaryOf(const demo_blog::Post& sent) {
  const std::string prefix = "multipart/form-data; boundary=";
  // The search from position 0 accepts the prefix at the very start and nowhere else. Any other
  // Content-Type gives an empty string, which then fails the callers' checks.
  return sent.content_type.rfind(prefix, 0) == 0 ? sent.content_type.substr(prefix.size()) : "";
}

TEST(RunPosting, SendsTheFormByteForByteWithTheThreeHeaderLines) {
  LoggedInRig rig;
  rig.AddResult("中文标题 😀", "<p>内容 &amp; 𠀀</p>");

  RunPosting(rig.context);

  const std::vector<demo_blog::Post> saves = rig.blog.SaveRequests();
  ASSERT_EQ(saves.size(), 1u);
  const demo_blog::Post& sent = saves[0];
  const std::string token = rig.session.Snapshot().token;
  // With an empty token the comparisons below would still hold and show nothing about the token
  // being sent.
  ASSERT_FALSE(token.empty());
  const std::string boundary = BoundaryOf(sent);
  EXPECT_TRUE(std::regex_match(boundary, std::regex("----WebKitFormBoundary[0-9A-Za-z]{16}")))
      << sent.content_type;
  // The body is the sixteen fields with that boundary, in UTF-8.
  const text::Text title = T("中文标题 😀"), content = T("<p>内容 &amp; 𠀀</p>");
  // The boundary is random and the publish time comes from the clock, so both are taken from the
  // request itself. Everything else is given here, and the rebuilt body must equal the bytes that
  // arrived.
  EXPECT_EQ(sent.raw_body, BuildPostBody({.title = title,
                                          .content = content,
                                          .category_id = "2",
                                          .publish_time = T(sent.postdate),
                                          .token = token},
                                         boundary));
  // The Content-Type names the boundary without the two leading dashes that the body's delimiter
  // lines add. These two checks state that relation without the help of BuildPostBody.
  EXPECT_EQ(sent.raw_body.rfind("--" + boundary + "\r\n", 0), 0u);
  EXPECT_TRUE(sent.raw_body.ends_with("\r\n--" + boundary + "--\r\n"));
  std::vector<std::string> names;
  for (const auto& field : sent.fields) names.push_back(field.first);
  // The names as the blog parsed them, in order. A missing, doubled or moved field changes this
  // list.
  EXPECT_EQ(names,
            (std::vector<std::string>{"title", "titlecolor", "img2local", "as_logid", "content",
                                      "excerpt", "sort", "tag", "postdate", "alias", "password",
                                      "allow_remark", "token", "ishide", "gid", "author"}));
  // Characters beyond the BMP go as numeric references.
  EXPECT_EQ(sent.title, "中文标题 &#x1F600;");
  // The "&amp;" of the scraped markup stays as it is while the plane-2 character becomes a
  // reference: just the characters beyond the BMP are rewritten.
  EXPECT_EQ(sent.content, "<p>内容 &amp; &#x20000;</p>");
  EXPECT_EQ(sent.token, token);
  EXPECT_EQ(sent.ishide, "");
  EXPECT_EQ(sent.referer, "http://127.0.0.1/admin/write_log.php");
  EXPECT_EQ(sent.user_agent,
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/87.0.4280.66 Safari/537.36");
  // The session's cookies go with it, the token cookie among them.
  EXPECT_NE(sent.cookie_header.find("EM_TOKENCOOKIE_"), std::string::npos);
  // The save page answers an accepted post with a redirect, not with a page of its own.
  EXPECT_EQ(sent.answer_status, 302);
  ASSERT_EQ(rig.blog.Posts().size(), 1u);
}

// A scraped page that tries to write the post's other fields: its content
// closes the content field with the boundary browsers once used and adds
// password, ishide, author, postdate and tag parts; its title asks for the
// form token and the publish time.
TEST(RunPosting, AScrapedPageWritesNoOtherField) {
  const std::string delimiter = "------WebKitFormBoundaryTAWYFqTfp7WwwKrB";
  // Each forged part begins with the CRLF that would end the value before it and leaves its own
  // value open. Joined together they read like a correct run of form fields, and the real form
  // supplies the last line break.
  auto part = [&](const std::string& name, const std::string& value) {
    return "\r\n" + delimiter + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\n\r\n" + value;
  };
  const std::string title = "leak [token] [发布时间]";
  // Read with the old boundary, this would set a password, hide the post, and change its author,
  // date and tag. The excerpt part at the end would take up the rest of the real content.
  const std::string content = "<p>正文</p>" + part("password", "secret") + part("ishide", "y") +
                              part("author", "1") + part("postdate", "2001-01-01 00:00:00") +
                              part("tag", "广告,spam") + part("excerpt", "<p>tail</p>");
  LoggedInRig rig;
  rig.AddResult(title, content);

  RunPosting(rig.context);

  const std::vector<demo_blog::Post> posts = rig.blog.Posts();
  ASSERT_EQ(posts.size(), 1u);
  const demo_blog::Post& post = posts[0];
  EXPECT_EQ(post.title, title);
  // The forged parts must arrive as part of the content, not be cut out or altered. The fields
  // checked below then hold the form's own values.
  EXPECT_EQ(post.content, content);
  EXPECT_EQ(post.password, "");
  EXPECT_EQ(post.ishide, "");
  EXPECT_EQ(post.author, "2");
  EXPECT_EQ(post.tag, "");
  EXPECT_EQ(post.excerpt, "");
  EXPECT_EQ(post.alias, "");
  EXPECT_EQ(post.gid, "-1");
  EXPECT_EQ(post.allow_remark, "y");
  EXPECT_EQ(post.sort, 2);
  EXPECT_TRUE(std::regex_match(post.postdate,
                               std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << post.postdate;
  // The pattern above would also accept the forged date, so that date has to be ruled out
  // separately.
  EXPECT_NE(post.postdate, "2001-01-01 00:00:00");
  EXPECT_EQ(post.token, rig.session.Snapshot().token);
  // Exactly the sixteen fields arrived, each once.
  ASSERT_EQ(post.fields.size(), 16u);
  // The token went nowhere but its own field.
  const std::string token = rig.session.Snapshot().token;
  // An empty search text is found at every position, which would make the count below meaningless.
  ASSERT_FALSE(token.empty());
  std::size_t count = 0;
  for (std::size_t at = post.raw_body.find(token); at != std::string::npos;
       at = post.raw_body.find(token, at + 1)) {
    ++count;
  }
  // The title asks for the token by its placeholder, so a second hit would mean that it was filled
  // in there and published with the article.
  EXPECT_EQ(count, 1u);
  // Entry 0 of the log is the login line, so the first posting line is entry 1.
  EXPECT_EQ(LogMessages(rig.window).at(1), "正在发布：" + title);
}

TEST(RunPosting, EveryPostGetsAFreshBoundaryThatNoValueHolds) {
  LoggedInRig rig;
  // Each content holds the captured boundary and a delimiter-like line.
  for (int i = 0; i < 4; ++i) {
    // The delimiter stands on a line of its own between CRLFs, just as a real one would in the
    // body. The number after it tells the four rows apart.
    rig.AddResult(
        "标题" + std::to_string(i),
        "<p>\r\n------WebKitFormBoundaryTAWYFqTfp7WwwKrB\r\n" + std::to_string(i) + "</p>");
  }
  RunPosting(rig.context);

  const std::vector<demo_blog::Post> saves = rig.blog.SaveRequests();
  ASSERT_EQ(saves.size(), 4u);
  std::set<std::string> boundaries;
  for (const demo_blog::Post& sent : saves) {
    const std::string boundary = BoundaryOf(sent);
    SCOPED_TRACE(boundary);
    boundaries.insert(boundary);
    EXPECT_NE(boundary, "----WebKitFormBoundaryTAWYFqTfp7WwwKrB");
    // These are the values as the blog parsed them, so the check covers what was really sent,
    // references included.
    for (const auto& [name, value] : sent.fields) {
      EXPECT_EQ(value.find(boundary), std::string::npos) << name;
    }
    EXPECT_EQ(sent.fields.size(), 16u);
    EXPECT_EQ(sent.answer_status, 302);
  }
  // The set drops duplicates, so four entries mean that no boundary was used twice within the run.
  EXPECT_EQ(boundaries.size(), 4u);
  ASSERT_EQ(rig.blog.Posts().size(), 4u);
  // The first post to arrive is the bottom row, whose number is 3. Its content came through whole,
  // delimiter line included.
  EXPECT_EQ(rig.blog.Posts()[0].content,
            "<p>\r\n------WebKitFormBoundaryTAWYFqTfp7WwwKrB\r\n3</p>");
}

TEST(RunPosting, DraftsDifferFromAPostOnlyInIshide) {
  LoggedInRig rig;
  rig.AddResult("草稿标题", "<p>内容 😀</p>");
  RunPosting(rig.context);
  rig.context.rules.drafts = true;
  RunPosting(rig.context);

  const std::vector<demo_blog::Post> saves = rig.blog.SaveRequests();
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].ishide, "");
  EXPECT_EQ(saves[1].ishide, "y");
  // The same body with the second post's boundary and "y" in ishide.
  const std::string ishide = "name=\"ishide\"\r\n\r\n";
  std::string want = saves[0].raw_body;
  const std::string first = BoundaryOf(saves[0]), second = BoundaryOf(saves[1]);
  for (std::size_t at = want.find(first); at != std::string::npos; at = want.find(first, at)) {
    want.replace(at, first.size(), second);
  }
  want.insert(want.find(ishide) + ishide.size(), "y");
  // Each run has its own publish time.
  const std::size_t date = want.find("\r\n" + saves[0].postdate + "\r\n");
  ASSERT_NE(date, std::string::npos);
  want.replace(date + 2, saves[0].postdate.size(), saves[1].postdate);
  EXPECT_EQ(saves[1].raw_body, want);
}

// The text with every "&#x…;" reference written as its character in UTF-8.
std::string DecodeReferences(const std::string& text) {
  // Matches capital hex digits, the form in which the references are written. Being static, the
  // pattern is compiled on the first call and used again afterwards.
  static const std::regex kReference("&#x([0-9A-F]+);");
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), kReference), end; it != end; ++it) {
    // Copies the text between the previous reference and this one. For "a&#x1F600;b" that is "a"
    // here, and the "b" is added after the loop.
    out.append(last, (*it)[0].first);
    const char32_t code = std::stoul((*it)[1].str(), nullptr, 16);
    // Builds the four-byte UTF-8 form, which fits codes from U+10000 up. For 1F600 the top bits
    // are 0 and give F0, the next six bits are 1F and give 9F, then 18 gives 98 and 0 gives 80: F0
    // 9F 98 80.
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
    last = (*it)[0].second;
  }
  // The rest after the last reference, or the whole text when there was none.
  out.append(last, text.cend());
  return out;
}

// What the blog stores reads as the scraped characters: each reference stands
// for exactly the character it replaced.
TEST(RunPosting, TheStoredReferencesDecodeToTheScrapedCharacters) {
  const std::string title = "表情😀与生僻字𠀀𪚥 한국어 øß€";
  const std::string content = "<p>😀👍🎉 𠮷野家 &amp; 正文</p>";
  LoggedInRig rig;
  rig.AddResult(title, content);
  RunPosting(rig.context);

  const std::vector<demo_blog::Post> posts = rig.blog.Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].title, "表情&#x1F600;与生僻字&#x20000;&#x2A6A5; 한국어 øß€");
  // Comparing with the scraped title shows that each reference names the right character, which
  // the fixed string above shows just for the codes written in it.
  EXPECT_EQ(DecodeReferences(posts[0].title), title);
  EXPECT_EQ(DecodeReferences(posts[0].content), content);
  // No four-byte sequence reached the blog.
  EXPECT_EQ(std::count_if(posts[0].raw_body.begin(), posts[0].raw_body.end(),
                          [](char byte) { return static_cast<unsigned char>(byte) >= 0xF0; }),
            0);
}

TEST(RunPosting, FillsTheStatusColumnAndKeepsTheOtherCells) {
  LoggedInRig rig;
  rig.AddResult("表情 😀 𠀀", "<p>正文 😀</p>");
  rig.AddResult("第二篇", "<p>二</p>");
  RunPosting(rig.context);

  // Row 0 was posted last and row 1 first, yet each status must stand in the row of its own
  // article.
  EXPECT_EQ(U(rig.window.Cell(ui::Table::kResults, 0, ui::kResultsStatusColumn)), "已发布");
  EXPECT_EQ(U(rig.window.Cell(ui::Table::kResults, 1, ui::kResultsStatusColumn)), "已发布");
  // The table keeps the scraped text, characters beyond the BMP included.
  EXPECT_EQ(U(rig.window.Cell(ui::Table::kResults, 0, 0)), "1");
  EXPECT_EQ(U(rig.window.Cell(ui::Table::kResults, 0, 1)), "表情 😀 𠀀");
  EXPECT_EQ(U(rig.window.Cell(ui::Table::kResults, 0, 2)), "<p>正文 😀</p>");
  // The blog has the reference and the table the character itself, so the conversion works on what
  // is sent and does not write back into the window. Row 0 is the second post to arrive.
  EXPECT_EQ(rig.blog.Posts().at(1).title, "表情 &#x1F600; &#x20000;");
}

// A window whose second Results row's content cannot be read: the copy of
// its record runs out of memory.
class ContentFailingWindow : public MemoryWindow {
 public:
  std::optional<ui::Article> ArticleAt(int row) override {
    if (row == 1) throw std::bad_alloc();
    return MemoryWindow::ArticleAt(row);
  }
};

TEST(RunPosting, APostingRunThatThrowsLogsOneLineAndKeepsWhatWasPosted) {
  LoggedInRig rig;
  ContentFailingWindow window;
  // Three rows put the failing one in the middle. The bottom row is posted before it, and the top
  // row would follow it if the run went on.
  for (int row = 0; row < 3; ++row) window.AppendRow(ui::Table::kResults);
  for (int row = 0; row < 3; ++row) {
    window.SetCell(ui::Table::kResults, row, 1, T("第" + std::to_string(row + 1) + "篇"));
    window.SetCell(ui::Table::kResults, row, 2, T("<p>内容</p>"));
  }
  // The session stays the one that logged in, while table and log now belong to this window. That
  // is why the expected log has no login line.
  rig.context.window = &window;

  RunPosting(rig.context);

  // Row 2 was sent before the exception and stays on the blog. Row 1 failed while being read, and
  // row 0 was not reached.
  EXPECT_EQ(Titles(rig.blog.Posts()), std::vector<std::string>{"第3篇"});
  // The error line takes the place of the closing line, so a run that broke off does not report
  // that all articles are done.
  EXPECT_EQ(LogMessages(window),
            (std::vector<std::string>{"正在发布：第3篇", "发布出错:内存不足"}));
}

TEST(RunPosting, ReadsTheCategoryAfreshForEveryRow) {
  // Atomics allow the save callback to run on another thread than the test. The pointer starts as
  // null because the rig that owns the window does not exist when the callback is written.
  std::atomic<MemoryWindow*> window{nullptr};
  std::atomic<int> saves{0};
  demo_blog::Options options = BlogRig::DefaultOptions();
  // The user picks category 3 while the first post is on its way.
  options.on_save = [&](const demo_blog::Post&) {
    // The counter goes up with each save, so the selection changes during the first one and later
    // saves leave it alone.
    if (saves++ == 0 && window.load() != nullptr) window.load()->SelectCategory(2);
  };
  LoggedInRig rig(options);
  // Set after the login and before the run, so the first save of the run already finds the window.
  window = &rig.window;
  rig.AddResult("a", "1");
  rig.AddResult("b", "2");
  rig.AddResult("c", "3");

  RunPosting(rig.context);

  std::vector<int> sorts;
  for (const demo_blog::Post& post : rig.blog.Posts()) sorts.push_back(post.sort);
  // Row "c" goes first with the category selected at that time, 2. Its save moves the selection to
  // position 2, which is id 3, so "b" and "a" go with 3. A category read once before the loop
  // would give 2, 2, 2.
  EXPECT_EQ(sorts, (std::vector<int>{2, 3, 3}));
}

TEST(RunPosting, WithoutSelectionTheCategoryIsZero) {
  LoggedInRig rig;
  // Position -1 clears the selection that the rig made. The post is still sent, with the text "0"
  // as its category.
  rig.window.SelectCategory(-1);
  rig.AddResult("t", "c");
  RunPosting(rig.context);
  ASSERT_EQ(rig.blog.SaveRequests().size(), 1u);
  EXPECT_EQ(rig.blog.SaveRequests()[0].sort_text, "0");
}

// Placeholder texts in a title are text: the blog gets the title as written.
TEST(RunPosting, TitleHoldingAPlaceholderReachesTheBlogAsWritten) {
  LoggedInRig rig;
  rig.AddResult("token is [token]", "c");
  RunPosting(rig.context);
  ASSERT_EQ(rig.blog.Posts().size(), 1u);
  EXPECT_EQ(rig.blog.Posts()[0].title, "token is [token]");
}

TEST(RunPosting, EveryOtherStatusIsAFailureOfThatArticle) {
  // The expected log runs in sending order, row 1 before row 0, while the expected statuses run by
  // row.
  struct Case {
    std::string name;
    int save_status;
    bool log_in;
    bool reachable;
    std::vector<std::string> want_log;
    std::vector<std::string> want_status;  // rows 0 and 1
    size_t want_saves;
  };
  const std::string unreachable = "711 发送请求失败!";
  const std::string box_500 = "demo blog: the save page answers 500";
  const std::string expired = "登录已失效，请重新登录";
  // A 500 or a closed port is counted against the one article, and the next row is still tried.
  // The login form ends the sending: its reason is logged once, the remaining row fails with the
  // same status, and one request is made instead of two.
  for (const Case& c : std::initializer_list<Case>{
           {"blog answers 500",
            500,
            true,
            true,
            {"文章发布失败：二", box_500, "文章发布失败：一", box_500, "所有文章发布完成~！"},
            {"失败：" + box_500, "失败：" + box_500},
            2},
           // The save page answers the login form: the session is gone, and
           // the second row is not sent.
           {"no login before the run",
            0,
            false,
            true,
            {"文章发布失败：二", expired, "文章发布失败：一", "所有文章发布完成~！"},
            {"失败：" + expired, "失败：" + expired},
            1},
           {"blog unreachable",
            0,
            true,
            false,
            {"文章发布失败：二", unreachable, "文章发布失败：一", unreachable,
             "所有文章发布完成~！"},
            {"失败：" + unreachable, "失败：" + unreachable},
            0},
       }) {
    SCOPED_TRACE(c.name);
    demo_blog::Options options = BlogRig::DefaultOptions();
    options.save_status = c.save_status;
    BlogRig rig(options);
    if (c.log_in) {
      EXPECT_TRUE(RunLogin(rig.context));
    }
    // The address is changed after the login, which needs a blog that answers. The run then has a
    // valid session but a port where nothing listens.
    if (!c.reachable) rig.session.SetSite("http://127.0.0.1:" + std::to_string(ClosedPort()));
    rig.AddResult("一", "x");
    rig.AddResult("二", "y");
    // The login writes a line in two of the three cases. Counting the lines beforehand lets all
    // cases compare just what the run added.
    const size_t before = LogMessages(rig.window).size();

    RunPosting(rig.context);

    std::vector<std::string> log = LogMessages(rig.window);
    log.erase(log.begin(), log.begin() + before);
    EXPECT_EQ(log, c.want_log);
    EXPECT_EQ((std::vector<std::string>{
                  U(rig.window.Cell(ui::Table::kResults, 0, ui::kResultsStatusColumn)),
                  U(rig.window.Cell(ui::Table::kResults, 1, ui::kResultsStatusColumn))}),
              c.want_status);
    EXPECT_TRUE(rig.blog.Posts().empty());
    // With the 500 the requests do reach the blog but store nothing, so they count here while the
    // list of posts stays empty. For the closed port both are empty.
    EXPECT_EQ(rig.blog.SaveRequests().size(), c.want_saves);
  }
}

// The progress shows 0 of the rows, then counts every row once handled,
// also the rows not sent after the session ended, then hides.
TEST(RunPosting, TheProgressCountsEveryRowHandledThenHides) {
  BlogRig rig;  // no login: the first post meets the login form
  for (const char* title : {"一", "二", "三"}) rig.AddResult(title, "x");
  RunPosting(rig.context);
  EXPECT_EQ(rig.blog.SaveRequests().size(), 1u);
  EXPECT_EQ(rig.window.Progress(),
            (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 0}}));
}

TEST(RunPosting, EmptyTableLogsOnlyTheClosingLine) {
  BlogRig rig;
  RunPosting(rig.context);
  EXPECT_EQ(LogMessages(rig.window), std::vector<std::string>{"所有文章发布完成~！"});
  EXPECT_TRUE(rig.blog.SaveRequests().empty());
  EXPECT_EQ(rig.window.Progress(), (std::vector<std::pair<int, int>>{{0, 0}}));
}

}  // namespace
}  // namespace ferrowick::publish::testing
