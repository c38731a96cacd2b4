// The emlog pro client end to end against the demo blog in emlog pro mode:
// the real login and posting runs (chosen by 博客类型) with the blog's key,
// and what the blog then holds, what it was asked and what the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "publish/blog_clock.h"
#include "publish/blog_runs.h"
#include "publish/publish_rig.h"
#include "sample_site.h"
#include "support/raw_server.h"
#include "text/time_text.h"
#include "ui/blog_kind.h"

namespace ferrowick::publish::testing {
namespace {

// Both sides use this key by default: the blog's options and the window's password field. Tests
// also search sent requests for it, since only a signature made with it may travel.
constexpr char kKey[] = "0123456789abcdef0123456789abcdef";

// With no demo article the blog starts without posts, so the first article a test sends gets id 1.
// The limit test turns it back on, and its ids start at 2.
demo_blog::Options ProBlog() {
  demo_blog::Options options;
  options.pro = true;
  options.api_key = kKey;
  options.demo_article = false;
  return options;
}

// A demo blog in emlog pro mode, and a memory window set to emlog pro with
// `key` in the password field and a session pointed at the blog.
struct ProDemoRig {
  explicit ProDemoRig(demo_blog::Options options = ProBlog(), const std::string& key = kKey)
      : blog(std::move(options)) {
    // The blog has to be started before its address is read into the session. An ASSERT cannot
    // return from a constructor, so a failed start is reported here but the test goes on.
    EXPECT_GT(blog.Start(0), 0);
    session.SetSite(blog.SiteAddress());
    window.SetChoiceIndex(ui::kChoiceBlogKind, static_cast<int>(ui::BlogKind::kEmlogPro));
    window.SetFieldText(ui::kFieldPassword, key);
    context = {.window = &window, .session = &session};
  }
  void AddRow(const std::string& title, const std::string& content) {
    const int row = window.AppendRow(ui::Table::kResults);
    window.SetCell(ui::Table::kResults, row, 0, std::to_string(row + 1));
    window.SetCell(ui::Table::kResults, row, 1, T(title));
    window.SetCell(ui::Table::kResults, row, 2, T(content));
  }
  std::vector<std::string> Statuses() {
    std::vector<std::string> statuses;
    for (int row = 0; row < window.RowCount(ui::Table::kResults); ++row) {
      statuses.push_back(U(window.Cell(ui::Table::kResults, row, ui::kResultsStatusColumn)));
    }
    return statuses;
  }
  // The article_post calls the blog received.
  std::vector<demo_blog::ApiRequest> ArticlePosts() {
    std::vector<demo_blog::ApiRequest> posts;
    for (const auto& request : blog.ApiRequests()) {
      if (request.api == "article_post") posts.push_back(request);
    }
    return posts;
  }

  demo_blog::DemoBlog blog;
  MemoryWindow window;
  Session session;
  PublishContext context;
};

// The first match wins. A missing field gives a marker instead of an empty string, so a test can
// tell a field that was not sent from one sent empty.
std::string Field(const demo_blog::Fields& fields, const std::string& name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return "<none>";
}

// Counts lines equal to the text, not lines that contain it. The cast turns std::count's signed
// result into an unsigned one, to compare with values such as 1u.
std::size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST(ProDemoBlogRuns, TheLoginListsTheCategoriesInTheBlogsOrder) {
  demo_blog::Options options = ProBlog();
  // Neither the order given here nor a text sort, both 12, 2, 5, would yield the 2, 5, 12 expected
  // below.
  options.categories = {{12, "十二"}, {2, "二"}, {5, "五"}};
  ProDemoRig rig(options);
  EXPECT_TRUE(RunBlogLogin(rig.context));
  // The blog lists them by its order (by id here), not as text would sort.
  EXPECT_EQ(rig.window.Categories(), (std::vector<text::Text>{"2", "5", "12"}));
  EXPECT_EQ(U(rig.window.StatusText()), "登录成功");
  EXPECT_EQ(LogMessages(rig.window), (std::vector<std::string>{"登录成功"}));
  const auto requests = rig.blog.ApiRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].api, "sort_list");
  EXPECT_EQ(requests[1].api, "draft_list");
  for (const auto& request : requests) {
    EXPECT_EQ(request.target.find(kKey), std::string::npos) << request.target;
    EXPECT_EQ(request.answer_status, 200);
  }
  const std::string& answer = requests[0].answer_body;
  // Shows that the blog's own answer had this order, so the client only had to keep it. The comma
  // closes the number, so 2 cannot match an id such as 21.
  EXPECT_LT(answer.find("\"sid\":2,"), answer.find("\"sid\":5,"));
  EXPECT_LT(answer.find("\"sid\":5,"), answer.find("\"sid\":12,"));
}

TEST(ProDemoBlogRuns, ThreeRowsGoLastToFirstWithOnePostdateAndTheChosenCategory) {
  ProDemoRig rig;
  ASSERT_TRUE(RunBlogLogin(rig.context));
  rig.window.SelectCategory(1);  // "2", the blog's second category
  for (const char* title : {"第一篇", "第二篇", "第三篇"}) {
    rig.AddRow(title, std::string("<p>") + title + "的正文</p>");
  }
  const auto before = static_cast<std::int64_t>(std::time(nullptr));
  RunBlogPosting(rig.context);
  const auto after = static_cast<std::int64_t>(std::time(nullptr));

  const std::vector<demo_blog::Post> posts = rig.blog.Posts();
  ASSERT_EQ(posts.size(), 3u);
  // Sent as the local time with its offset, stored as that moment in the
  // blog's own zone (UTC+8), whatever zone this machine is in.
  EXPECT_LE(text::ZoneTimeText(before, 8 * 3600), posts[0].postdate);
  EXPECT_GE(text::ZoneTimeText(after, 8 * 3600), posts[0].postdate);
  const std::vector<std::string> order = {"第三篇", "第二篇", "第一篇"};
  for (std::size_t n = 0; n < posts.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(posts[n].title, order[n]);
    EXPECT_EQ(posts[n].content, "<p>" + order[n] + "的正文</p>");
    EXPECT_EQ(posts[n].sort, 2);
    EXPECT_FALSE(posts[n].draft);
    EXPECT_EQ(posts[n].postdate, posts[0].postdate);
  }
  const auto sent = rig.ArticlePosts();
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& request : sent) {
    EXPECT_EQ(request.http_method, "POST");
    EXPECT_EQ(request.content_type, "application/x-www-form-urlencoded");
    EXPECT_EQ(Field(request.fields, "post_date"), Field(sent[0].fields, "post_date"));
    EXPECT_LE(text::ZoneTimeWithOffsetText(before, text::LocalUtcOffset(before)),
              Field(request.fields, "post_date"));
    EXPECT_GE(text::ZoneTimeWithOffsetText(after, text::LocalUtcOffset(after)),
              Field(request.fields, "post_date"));
    EXPECT_EQ(Field(request.fields, "draft"), "n");
    EXPECT_EQ(request.raw_body.find(kKey), std::string::npos);
  }
  // The progress counts the rows handled, then hides.
  EXPECT_EQ(rig.window.Progress(),
            (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 0}}));
  EXPECT_EQ(rig.Statuses(), (std::vector<std::string>{"已发布 (id 3)", "已发布 (id 2)",
                                                       "已发布 (id 1)"}));
  EXPECT_EQ(LogMessages(rig.window),
            (std::vector<std::string>{"登录成功", "正在发布：第三篇", "正在发布：第二篇",
                                      "正在发布：第一篇", "所有文章发布完成~！"}));
}

TEST(ProDemoBlogRuns, WithTheDraftBoxTheArticlesAreStoredAsDrafts) {
  ProDemoRig rig;
  ASSERT_TRUE(RunBlogLogin(rig.context));
  rig.context.rules.drafts = true;
  rig.AddRow("草稿一篇", "<p>未发布</p>");
  RunBlogPosting(rig.context);
  const auto posts = rig.blog.Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_TRUE(posts[0].draft);
  EXPECT_EQ(Field(rig.ArticlePosts().at(0).fields, "draft"), "y");
  EXPECT_EQ(rig.Statuses(), (std::vector<std::string>{"草稿 (id 1)"}));
}

TEST(ProDemoBlogRuns, ARefusedKeyOrAClosedApiShowsTheBlogsReasonAndPostsNothing) {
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
    ProDemoRig rig(ProBlog(), c.key);
    rig.blog.SetApiEnabled(c.api_enabled);
    EXPECT_FALSE(RunBlogLogin(rig.context));
    EXPECT_TRUE(rig.window.StatusVisible());
    EXPECT_EQ(U(rig.window.StatusText()), c.reason);
    EXPECT_EQ(LogMessages(rig.window), (std::vector<std::string>{c.reason}));
    EXPECT_TRUE(rig.window.Categories().empty());

    // The failed login left no login to post with: nothing is sent.
    rig.AddRow("不该发出", "<p>x</p>");
    RunBlogPosting(rig.context);
    EXPECT_TRUE(rig.blog.Posts().empty());
    EXPECT_TRUE(rig.ArticlePosts().empty());
    EXPECT_EQ(rig.Statuses(), (std::vector<std::string>{""}));
    const std::vector<std::string> log = LogMessages(rig.window);
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
              (std::vector<std::string>{"请先登录"}));
  }
}

TEST(ProDemoBlogRuns, AnEmojiArticleIsStoredAsSent) {
  ProDemoRig rig;
  ASSERT_TRUE(RunBlogLogin(rig.context));
  // Both strings hold characters beyond the 16-bit range, four bytes each in UTF-8. The content
  // also has a ready-made entity and a plain ©, so escaping or unescaping on the way would show.
  const std::string title = "表情😀与生僻字𠮷";
  const std::string content = "<p>笑😀 &amp; 𩸽鱼 ©</p>";
  rig.AddRow(title, content);
  RunBlogPosting(rig.context);
  const auto posts = rig.blog.Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].title, title);
  EXPECT_EQ(posts[0].content, content);
  // Plain UTF-8 on this path: no numeric character references in the form.
  const auto sent = rig.ArticlePosts();
  ASSERT_EQ(sent.size(), 1u);
  // %26%23 is an encoded ampersand and hash. The content's own entity is encoded as %26amp%3B, so
  // it does not match.
  EXPECT_EQ(sent[0].raw_body.find("%26%23"), std::string::npos) << sent[0].raw_body;
  EXPECT_EQ(Field(sent[0].fields, "title"), title);
}

TEST(ProDemoBlogRuns, PastTheUnregisteredLimitTheRestOfTheRunIsNotSent) {
  // A fresh install: the installer's demo article is published. The blog
  // takes posts until 51 are published, then refuses every new one.
  demo_blog::Options options = ProBlog();
  options.demo_article = true;
  ProDemoRig rig(options);
  ASSERT_TRUE(RunBlogLogin(rig.context));
  // Three rows more than the 50 that fit beside the demo article: one to meet the refusal and two
  // that must not be sent after it.
  constexpr int kRows = 53;
  for (int n = 0; n < kRows; ++n) rig.AddRow("文章" + std::to_string(n), "<p>正文</p>");
  RunBlogPosting(rig.context);

  EXPECT_EQ(rig.blog.Posts().size(), 51u);  // the demo article and 50 of the run
  // Rows 52 … 3 were taken, row 2 refused, rows 1 and 0 never sent.
  EXPECT_EQ(rig.ArticlePosts().size(), 51u);
  EXPECT_EQ(Field(rig.ArticlePosts().back().fields, "title"), "文章2");
  EXPECT_EQ(rig.ArticlePosts().back().answer_status, 400);
  const std::vector<std::string> statuses = rig.Statuses();
  for (int row = 0; row < kRows; ++row) {
    SCOPED_TRACE(row);
    if (row <= 2) {
      EXPECT_EQ(statuses[row], "失败：未注册的版本");
    } else {
      // The demo article has id 1, so row 52, sent first, gets 53 - 52 + 1 = 2, and row 3, the
      // last one accepted, gets 51.
      EXPECT_EQ(statuses[row], "已发布 (id " + std::to_string(kRows - row + 1) + ")");
    }
  }
  const std::vector<std::string> log = LogMessages(rig.window);
  EXPECT_EQ(Count(log, "未注册的版本"), 1u);
  for (const char* title : {"文章2", "文章1", "文章0"}) {
    EXPECT_EQ(Count(log, std::string("文章发布失败：") + title), 1u) << title;
  }
  const std::vector<std::string> tail = {"文章发布失败：文章2", "未注册的版本",
                                         "文章发布失败：文章1", "文章发布失败：文章0",
                                         "所有文章发布完成~！"};
  // Needed for the iterator arithmetic below: with a log shorter than the tail, the start of the
  // range would lie before begin().
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(log.end() - tail.size(), log.end()), tail);
}

TEST(ProDemoBlogRuns, TheArticlesImagesGoIntoTheBlogAndItsContentPointsThere) {
  sample_site::SampleSite site;
  ASSERT_TRUE(site.Start());
  std::string unreachable;
  {
    ferrowick::testing::RawServer gone(ferrowick::testing::RawServer::Reply(""));
    unreachable = gone.Url("/gone/picture.png");
  }
  const std::string root = site.Root();
  // A sample-site article as the scrape gives it with the image replacement
  // set to the site's root, two more of the site's images and one that is gone.
  std::string content = sample_site::ArticleContent(1, sample_site::SiteOptions{});
  const std::string relative = "<img src=\"/uploads";
  ASSERT_NE(content.find(relative), std::string::npos);
  content.replace(content.find(relative), relative.size(), "<img src=\"" + root + "/uploads");
  content += "<p><img src=\"" + root + "/uploads/2026/12/photo-2.jpg\"></p>" +
             "<p><img src='" + root + "/uploads/2026/12/photo-3.jpg' alt=\"3\"></p>" +
             "<p><img src=\"" + unreachable + "\"></p>";

  ProDemoRig rig;
  ASSERT_TRUE(RunBlogLogin(rig.context));
  rig.context.rules.upload_images = true;
  rig.AddRow(sample_site::ArticleTitle(1), content);
  RunBlogPosting(rig.context);

  const std::vector<demo_blog::Upload> uploads = rig.blog.Uploads();
  ASSERT_EQ(uploads.size(), 3u);
  std::set<std::string> names;
  std::string expected = content;
  for (const demo_blog::Upload& upload : uploads) {
    names.insert(upload.file_name);
    EXPECT_EQ(upload.mime_type, "image/gif");  // the sample site serves GIFs
    EXPECT_TRUE(upload.url.starts_with(rig.blog.SiteAddress() + "/content/uploadfile/"))
        << upload.url;
    const std::string stem = upload.file_name.substr(0, upload.file_name.find('.'));
    const std::string original = root + "/uploads/2026/12/" + stem + ".jpg";
    ASSERT_NE(expected.find(original), std::string::npos) << original;
    expected.replace(expected.find(original), original.size(), upload.url);
  }
  EXPECT_EQ(names, (std::set<std::string>{"photo-1.gif", "photo-2.gif", "photo-3.gif"}));
  const auto posts = rig.blog.Posts();
  ASSERT_EQ(posts.size(), 1u);
  // The blog trims the content as PHP's trim() does.
  expected = expected.substr(expected.find_first_not_of(" \t\r\n"));
  expected.erase(expected.find_last_not_of(" \t\r\n") + 1);
  EXPECT_EQ(posts[0].content, expected);
  EXPECT_NE(posts[0].content.find(unreachable), std::string::npos);
  const std::vector<std::string> log = LogMessages(rig.window);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.starts_with("图片未上传："); }),
            1);
  // Each upload names the image's source address and the blog's address of it.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.starts_with("图片已上传："); }),
            3);
  for (const demo_blog::Upload& upload : uploads) {
    const std::string stem = upload.file_name.substr(0, upload.file_name.find('.'));
    EXPECT_EQ(
        Count(log, "图片已上传：" + root + "/uploads/2026/12/" + stem + ".jpg → " + upload.url), 1u)
        << upload.url;
  }
  // Each uploaded file is served back at its address.
  for (const demo_blog::Upload& upload : uploads) EXPECT_TRUE(upload.bytes.starts_with("GIF8"));
}

TEST(ProDemoBlogRuns, WithoutTheImageBoxTheContentGoesAsItIs) {
  sample_site::SampleSite site;
  ASSERT_TRUE(site.Start());
  // The site is running and serves this image, so the unticked box is what keeps it from being
  // uploaded and its address from being rewritten.
  const std::string content = "<p><img src=\"" + site.Root() + "/uploads/2026/12/photo-1.jpg\"></p>";
  ProDemoRig rig;
  ASSERT_TRUE(RunBlogLogin(rig.context));
  rig.AddRow("不传图", content);
  RunBlogPosting(rig.context);
  EXPECT_TRUE(rig.blog.Uploads().empty());
  ASSERT_EQ(rig.blog.Posts().size(), 1u);
  EXPECT_EQ(rig.blog.Posts()[0].content, content);
}

// Rows of one title are dated a second apart per repeat, the rest share the
// run's time; an empty row is held back, never sent.
TEST(ProDemoBlogRuns, RepeatedTitlesAreDatedASecondApartAndEmptyRowsStayBack) {
  ProDemoRig rig;
  rig.AddRow("甲", "<p>一</p>");
  rig.AddRow("同名", "<p>二</p>");
  rig.AddRow("同名", "<p>三</p>");
  rig.AddRow("空的", "");
  rig.AddRow("同名", "<p>四</p>");
  ASSERT_TRUE(RunBlogLogin(rig.context));
  RunBlogPosting(rig.context);
  const std::vector<demo_blog::ApiRequest> posts = rig.ArticlePosts();
  ASSERT_EQ(posts.size(), 4u);  // last row first: 四, 三, 二, 甲
  const std::string first = Field(posts[0].fields, "post_date");
  ASSERT_GE(first.size(), 19u);
  EXPECT_EQ(Field(posts[1].fields, "post_date"), LaterPublishTime(first, 1));
  EXPECT_EQ(Field(posts[2].fields, "post_date"), LaterPublishTime(first, 2));
  EXPECT_EQ(Field(posts[3].fields, "post_date"), first);
  EXPECT_NE(LaterPublishTime(first, 1), first);
  EXPECT_EQ(rig.Statuses()[3], "未发布：内容为空");
}

}  // namespace
}  // namespace ferrowick::publish::testing
