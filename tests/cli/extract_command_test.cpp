// ferrowick-run extract through the real process: saved pages and a fetched
// page come out as 自动 takes them, as text or one JSON object a line; and
// a whole scrape in 自动 against the sample site, posted to the demo blog.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/cli_rig.h"
#include "demo-blog/demo_blog.h"
#include "publish/numeric_references.h"
#include "publish/publish_rig.h"

namespace ferrowick::cli::testing {
namespace {

// Feeds saved pages and sample site addresses to the program as a child process, then compares the
// printed JSON, text or resulting posts with what the pages hold. ArticlePage surrounds a known
// story with a menu and a footer, so a test can check both what is kept and what is dropped. This
// sentence is the story's repeated text, from which the expected output is built. The last test
// takes the same extraction through a whole scrape and reads the result back from the blog.
const std::string kSentence =
    "The council met on Tuesday to discuss the new bridge, which residents say is long "
    "overdue, and agreed to fund a study of its cost.";

// The four paragraphs differ only in their closing number, so a lost or reordered one shows. The
// title carries a site name that extraction must cut off, and the image has a relative address
// that it must resolve. Any charset declaration comes from the caller through head; the function
// itself does no encoding.
std::string ArticlePage(const std::string& head, const std::string& title) {
  std::string body;
  for (int i = 1; i <= 4; ++i) body += "<p>" + kSentence + " " + std::to_string(i) + "</p>";
  return "<html><head>" + head + "<title>" + title +
         " - The Daily</title></head><body>"
         "<div class=\"nav\"><a href=\"/\">Home</a> <a href=\"/world\">World</a></div>"
         "<div class=\"story\">" +
         body +
         "<p><img src=\"../img/a.jpg\"></p></div>"
         "<div class=\"footer\">Copyright The Daily</div></body></html>";
}

// Only text ended by a newline counts as a line: "a\nb" gives just "a". Output whose last line
// lacks its newline therefore comes up one short in the caller's count.
std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  return lines;
}

TEST(ExtractCommand, PrintsEachFileAsOneJsonLineInTheOrderGiven) {
  TempDir dir;
  const std::filesystem::path gbk = dir.path() / "gbk.html";
  const std::filesystem::path utf8 = dir.path() / "utf8.html";
  // Declared GBK; and UTF-8 declared nowhere.
  std::ofstream(gbk, std::ios::binary)
      << text::Utf8ToText(ArticlePage("<meta charset=\"gbk\">", "大桥方案"));
  std::ofstream(utf8, std::ios::binary) << ArticlePage("", "Bridge plan");
  // The files are given in reverse alphabetical order, so output sorted by name would not match
  // the order expected below.
  const ChildResult result = RunProgram({"extract", "--html", utf8.string(), gbk.string(), "--url",
                                         "http://news.example/city/", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = Lines(result.out);
  // The loop below indexes the expected pairs by line number, so a surplus line must stop the test
  // here.
  ASSERT_EQ(lines.size(), 2u) << result.out;
  const std::vector<std::pair<std::filesystem::path, std::string>> want = {{utf8, "Bridge plan"},
                                                                           {gbk, "大桥方案"}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(lines[i].rfind("{\"file\":", 0), 0u);
    // ordered_json keeps the keys in the order they were printed; the plain json type would sort
    // them and hide a wrong order.
    const nlohmann::ordered_json page = nlohmann::ordered_json::parse(lines[i]);
    std::vector<std::string> keys;
    for (const auto& [key, value] : page.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"file", "title", "content", "text"}));
    EXPECT_EQ(page.at("file"), want[i].first.string());
    // The expected title lacks the " - The Daily" that the page adds, and the GBK page's title
    // must come out as UTF-8.
    EXPECT_EQ(page.at("title"), want[i].second);
    const std::string content = page.at("content");
    EXPECT_NE(content.find("<p>" + kSentence + " 4</p>"), std::string::npos) << content;
    EXPECT_NE(content.find("<img src=\"http://news.example/img/a.jpg\">"), std::string::npos);
    EXPECT_EQ(content.find("Copyright"), std::string::npos);
    EXPECT_EQ(content.find("World"), std::string::npos);
    // Paragraphs are joined by one blank line, with none after the last, and the paragraph holding
    // only the image adds no text.
    EXPECT_EQ(page.at("text"), kSentence + " 1\n\n" + kSentence + " 2\n\n" + kSentence + " 3\n\n" +
                                   kSentence + " 4");
  }
}

TEST(ExtractCommand, FetchesAPageFromItsAddress) {
  sample_site::SampleSite site;
  ASSERT_TRUE(site.Start(0));
  const int id = 3;  // a GBK page, its content holding a nested division
  const std::string address = site.Root() + sample_site::ArticlePath(id);
  const ChildResult json = RunProgram({"extract", address, "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json page = nlohmann::json::parse(json.out);
  // A fetched page is labelled with a url key, where a saved one has file.
  EXPECT_EQ(page.at("url"), address);
  EXPECT_EQ(page.at("title"), sample_site::ArticleTitle(id));
  const std::string content = page.at("content");
  // The list includes the article's opening and closing sentences, so content cut short at either
  // end fails, as does an image address left relative.
  for (const std::string& kept : std::vector<std::string>{
           std::string("这是第3篇示例文章的正文。"), "编者按：本文仅供测试。", "正文结束。",
           "<img src=\"" + site.Root() + "/uploads/2026/12/photo-3.jpg\""})
    EXPECT_NE(content.find(kept), std::string::npos) << kept << "\n" << content;
  for (const std::string& dropped : std::vector<std::string>{std::string("版权所有"), "发布时间",
                                                             "新闻列表", "示例新闻：采集测试第3篇"})
    EXPECT_EQ(content.find(dropped), std::string::npos) << dropped << "\n" << content;

  const ChildResult plain = RunProgram({"extract", address});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // output may follow the expected text. The content and text come from the JSON run above, which
  // makes the two output forms agree with each other.
  EXPECT_EQ(plain.out.rfind("== " + address + "\ntitle: " + sample_site::ArticleTitle(id) +
                                "\ncontent:\n" + content + "\ntext:\n" +
                                page.at("text").get<std::string>() + "\n",
                            0),
            0u)
      << plain.out;
}

// The three refused forms are no source at all, an address together with a file, and an address
// together with --url, which serves as the base address for saved files.
TEST(ExtractCommand, TakesEitherAnAddressOrFiles) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "a.html";
  // The file exists and can be read, so only its combination with an address is left to refuse.
  std::ofstream(file) << "<p>x</p>";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"extract"},
        std::vector<std::string>{"extract", "http://a.example/", "--html", file.string()},
        std::vector<std::string>{"extract", "http://a.example/", "--url", "http://b.example/"}}) {
    const ChildResult result = RunProgram(args);
    EXPECT_EQ(result.status, 2) << args.size();
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("ferrowick-run: "), std::string::npos) << result.err;
  }
  // The arguments are well formed here and the fetch is what fails, so the status is 1, not 2, and
  // the message names the address.
  const ChildResult unreachable = RunProgram({"extract", "http://127.0.0.1:1/a.html"});
  EXPECT_EQ(unreachable.status, 1);
  EXPECT_NE(unreachable.err.find("http://127.0.0.1:1/a.html"), std::string::npos);
}

TEST(ExtractCommand, AnAutoScrapeOfTheSampleSiteIsPostedToTheDemoBlog) {
  sample_site::SiteOptions site_options;
  // Two list pages of three articles give the six fetched, posted and compared below, so these
  // numbers must change together.
  site_options.list_pages = 2;
  site_options.articles_per_page = 3;
  ScrapeRig rig(site_options);
  demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
  ASSERT_GT(blog.Start(0), 0);
  ChildOptions options;
  options.set_env = {std::string("FERROWICK_PASSWORD=") + publish::testing::kPassword};
  // No link rule, no markers that fit: 自动 alone finds the links and articles.
  const ChildResult result = RunProgram(
      {"all", "--dir", rig.run_directory.string(), "--target", rig.site.Root() + "/news/list.html",
       "--pages", "2", "--threads", "3", "--auto", "--title-before", "<nothing>",
       "--content-before", "<nothing>", "--site", blog.SiteAddress(), "--account", "admin"},
      options);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::vector<std::string> messages = Messages(result.out);
  EXPECT_EQ(Count(messages, "正在采集内容:"), 6);
  EXPECT_EQ(Count(messages, "正在发布："), 6);
  std::vector<demo_blog::Post> posts = blog.Posts();
  // The title comparison below indexes six expected titles by post, so any other number of posts
  // has to stop the test here.
  ASSERT_EQ(posts.size(), 6u);
  // The order of arrival isn't under test. Posts and expected titles are both sorted by the same
  // string comparison, so equal indexes must hold equal titles.
  std::sort(posts.begin(), posts.end(),
            [](const demo_blog::Post& a, const demo_blog::Post& b) { return a.title < b.title; });
  std::vector<std::string> titles;
  // emlog 6 is sent the characters beyond the BMP as numeric references.
  for (int id = 1; id <= 6; ++id)
    titles.push_back(publish::ReferenceBeyondBmp(sample_site::ArticleTitle(id)));
  // Sorting comes after the conversion to numeric references, because the posts were sorted by
  // their titles in that converted form.
  std::sort(titles.begin(), titles.end());
  for (std::size_t i = 0; i < posts.size(); ++i) {
    SCOPED_TRACE(posts[i].title);
    EXPECT_EQ(posts[i].title, titles[i]);
    // The fragment leaves out the article's number, so one check fits all six posts.
    EXPECT_NE(posts[i].content.find("示例文章的正文。"), std::string::npos) << posts[i].content;
    // The address must be absolute, since a relative one would point at the blog once the article
    // is posted there.
    EXPECT_NE(posts[i].content.find("<img src=\"" + rig.site.Root() + "/uploads/2026/12/photo-"),
              std::string::npos)
        << posts[i].content;
    EXPECT_NE(posts[i].content.find("正文结束。"), std::string::npos);
    EXPECT_EQ(posts[i].content.find("版权所有"), std::string::npos);
    EXPECT_EQ(posts[i].content.find("新闻列表"), std::string::npos);
  }
}

}  // namespace
}  // namespace ferrowick::cli::testing
