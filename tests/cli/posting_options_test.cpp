// ferrowick-run post and all with --draft / --no-draft (存为草稿) and --images /
// --no-images (图片上传到博客): each over the box the window saved for one
// run, the saved box when neither is given, the last one given when both.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "account/profile_file.h"
#include "cli/cli_rig.h"
#include "demo-blog/demo_blog.h"
#include "publish/publish_rig.h"

namespace ferrowick::cli::testing {
namespace {

using publish::testing::kPassword;

// The emlog-pro test uses this at both ends: the demo blog is started with it as its API key, and
// the key file given to the program holds the same text.
constexpr char kKey[] = "0123456789abcdef0123456789abcdef";

// One list page with three articles. The scrapes below ask for one page to match, and every
// expected count of 3 in this file (posts, uploads, log lines) comes from these two numbers, so
// change them together.
sample_site::SiteOptions ThreeArticles() {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 3;
  return options;
}

// Saves `key` of [规则] as the window does; "" saves nothing.
void SaveBox(const std::filesystem::path& run_directory, const std::string& key,
             const std::string& value) {
  // Leaving the key out of user.ini keeps "never saved" apart from a saved "0"; the case tables
  // use both.
  if (value.empty()) return;
  // A failed ASSERT returns from this helper alone, not from the test that called it.
  ASSERT_TRUE(account::WriteProfileString(run_directory / "user.ini", text::Utf8ToText("规则"),
                                          text::Utf8ToText(key), value));
}

// Reads the box back as UTF-8 so that it compares directly with a case's `saved`. A key that was
// never saved has to read as "", because those cases expect "" after the run.
std::string SavedBox(const std::filesystem::path& run_directory, const std::string& key) {
  return text::TextToUtf8(account::ReadProfileString(
      run_directory / "user.ini", text::Utf8ToText("规则"), text::Utf8ToText(key), 64));
}

// Each case gets its own run directory and blog, so the three posts found at the end can only come
// from that case's run.
TEST(PostingOptions, DraftOrNotOverTheSavedBoxForOneRun) {
  struct Case {
    std::string command;  // "post" (after a scrape) or "all"
    std::string saved;    // 选择框_存为草稿 as the window saved it; "" none
    std::vector<std::string> args;
    bool drafts;
  };
  // Where one flag is given, the saved box says the opposite, so the expected result can only come
  // from the flag. With two flags the first would give the wrong answer: "--draft" then
  // "--no-draft" must end as not a draft. The two cases without a flag show the saved box at work,
  // and that nothing saved means no draft.
  for (const Case& c : std::vector<Case>{
           {"post", "0", {"--draft"}, true},
           {"post", "1", {"--no-draft"}, false},
           {"all", "0", {"--draft"}, true},
           {"all", "1", {"--no-draft"}, false},
           {"post", "1", {}, true},
           {"post", "", {}, false},
           {"post", "0", {"--draft", "--no-draft"}, false},
           {"all", "1", {"--no-draft", "--draft"}, true},
       }) {
    std::string trace = c.command + ", saved '" + c.saved + "',";
    for (const std::string& arg : c.args) trace += " " + arg;
    SCOPED_TRACE(trace);
    ScrapeRig rig(ThreeArticles());
    demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
    ASSERT_GT(blog.Start(0), 0);
    SaveBox(rig.run_directory, "选择框_存为草稿", c.saved);

    std::vector<std::string> args = {"--site", blog.SiteAddress(), "--account", "admin"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // `post` sends what the last scrape recorded, so a scrape of the same run directory has to
    // succeed first. Its command word and --dir go in front of the shared options, while for `all`
    // the rig builds the command line around them.
    if (c.command == "post") {
      ASSERT_EQ(RunProgram(rig.Args("scrape", {}, 1)).status, 0);
      args.insert(args.begin(), {"post", "--dir", rig.run_directory.string()});
    } else {
      args = rig.Args("all", args, 1);
    }
    ChildOptions options;
    options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
    const ChildResult result = RunProgram(args, options);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<demo_blog::Post> posts = blog.Posts();
    // The count is asserted before the loop because a loop over an empty list would check nothing
    // and pass.
    ASSERT_EQ(posts.size(), 3u);
    for (const demo_blog::Post& post : posts) EXPECT_EQ(post.draft, c.drafts) << post.title;
    // The run leaves the saved box as it was.
    EXPECT_EQ(SavedBox(rig.run_directory, "选择框_存为草稿"), c.saved);
  }
}

// The saved box and the flags decide whether images are uploaded, and the test tells the outcome
// from three places: the uploads the blog received, the program's messages and the image addresses
// in the posts.
TEST(PostingOptions, ImagesOrNotOverTheSavedBoxForOneRunToEmlogPro) {
  struct Case {
    std::string saved;  // 选择框_图片上传到博客 as the window saved it; "" none
    std::vector<std::string> args;
    bool uploads;
  };
  // In the last case both the saved "0" and the first flag say no upload, so an upload proves that
  // the later --images wins. The --draft beside it shows that the two options work together
  // without disturbing each other.
  for (const Case& c : std::vector<Case>{
           {"", {"--images"}, true},
           {"1", {"--no-images"}, false},
           {"1", {}, true},
           {"0", {}, false},
           {"0", {"--no-images", "--images", "--draft"}, true},
       }) {
    std::string trace = "saved '" + c.saved + "',";
    for (const std::string& arg : c.args) trace += " " + arg;
    SCOPED_TRACE(trace);
    ScrapeRig rig(ThreeArticles());
    demo_blog::Options pro;
    pro.pro = true;
    pro.api_key = kKey;
    // The check for exactly three posts counts on a blog that starts without an article of its
    // own.
    pro.demo_article = false;
    demo_blog::DemoBlog blog(pro);
    ASSERT_GT(blog.Start(0), 0);
    SaveBox(rig.run_directory, "选择框_图片上传到博客", c.saved);
    const std::filesystem::path key_file = rig.dir.path() / "api-key";
    // The stream is a temporary, so the file is written and closed when this statement ends,
    // before its mode is set and the program reads it. The key is followed by a line end that the
    // blog's own copy lacks, so the posting also shows that the line end is not taken as part of
    // the key.
    std::ofstream(key_file, std::ios::binary) << kKey << "\n";
    ::chmod(key_file.c_str(), 0600);

    // The scrape makes the articles' image addresses absolute, on the sample site.
    const std::string images = rig.site.Root() + "/uploads/";
    // The replacement address doubles as a marker: a post that still contains `images` points at
    // the sample site, and one that does not has had its image address changed.
    ASSERT_EQ(RunProgram(rig.Args("scrape",
                                  {"--image-path", "/uploads/", "--image-replacement", images}, 1))
                  .status,
              0);
    std::vector<std::string> args = {"post",
                                     "--dir",
                                     rig.run_directory.string(),
                                     "--site",
                                     blog.SiteAddress(),
                                     "--blog-kind",
                                     "emlog-pro",
                                     "--api-key-file",
                                     key_file.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult result = RunProgram(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> messages = Messages(result.out);
    const std::vector<demo_blog::Post> posts = blog.Posts();
    ASSERT_EQ(posts.size(), 3u);
    const std::vector<demo_blog::Upload> uploads = blog.Uploads();
    if (!c.uploads) {
      EXPECT_TRUE(uploads.empty());
      EXPECT_EQ(Count(messages, "图片已上传："), 0);
      for (const demo_blog::Post& post : posts) {
        EXPECT_NE(post.content.find("<img src=\"" + images), std::string::npos) << post.content;
      }
    } else {
      // One upload an article, each with its log line, and the posts point
      // at the blog's copies.
      ASSERT_EQ(uploads.size(), 3u);
      EXPECT_EQ(Count(messages, "图片已上传："), 3) << result.out;
      for (const demo_blog::Upload& upload : uploads) {
        // The log line names the source address, which ends in .jpg whatever extension the
        // uploaded file has. The name is therefore cut at its first dot and .jpg put back: an
        // upload called "a.gif" is looked for as "a.jpg".
        const std::string stem = upload.file_name.substr(0, upload.file_name.find('.'));
        const std::string line =
            "图片已上传：" + images + "2026/12/" + stem + ".jpg → " + upload.url;
        EXPECT_EQ(Count(messages, line), 1) << line << "\n" << result.out;
      }
      for (const demo_blog::Post& post : posts) {
        // Both checks are needed: a post that simply lost its image would pass this one but fail
        // the next, which wants an address on the blog.
        EXPECT_EQ(post.content.find(images), std::string::npos) << post.content;
        EXPECT_NE(post.content.find(blog.SiteAddress() + "/content/uploadfile/"), std::string::npos)
            << post.content;
      }
    }
    // The expected draft state is read from the case's own flags, as no draft box is saved in this
    // test; it is true for the last case alone.
    const bool drafts = std::find(c.args.begin(), c.args.end(), "--draft") != c.args.end();
    for (const demo_blog::Post& post : posts) EXPECT_EQ(post.draft, drafts) << post.title;
    EXPECT_EQ(SavedBox(rig.run_directory, "选择框_图片上传到博客"), c.saved);
  }
}

// The same boxes to an emlog 6 blog: --images puts the scraped articles'
// images in through the attachment upload, --no-images leaves the posts as
// they were.
TEST(PostingOptions, ImagesOrNotForOneRunToEmlog6) {
  for (const bool images_on : {true, false}) {
    SCOPED_TRACE(images_on);
    ScrapeRig rig(ThreeArticles());
    demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
    ASSERT_GT(blog.Start(0), 0);
    // The box is saved as the opposite of the flag, so a run that ignored the flag would fail in
    // both rounds.
    SaveBox(rig.run_directory, "选择框_图片上传到博客", images_on ? "0" : "1");
    const std::string images = rig.site.Root() + "/uploads/";
    ASSERT_EQ(RunProgram(rig.Args("scrape",
                                  {"--image-path", "/uploads/", "--image-replacement", images}, 1))
                  .status,
              0);
    ChildOptions options;
    options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
    const ChildResult result =
        RunProgram({"post", "--dir", rig.run_directory.string(), "--site", blog.SiteAddress(),
                    "--account", "admin", images_on ? "--images" : "--no-images"},
                   options);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> messages = Messages(result.out);
    const std::vector<demo_blog::Post> posts = blog.Posts();
    ASSERT_EQ(posts.size(), 3u);
    const std::vector<demo_blog::Attachment> stored = blog.Attachments();
    if (!images_on) {
      // This looks at the upload requests the blog received, so even an attempt that stored no
      // attachment would show.
      EXPECT_TRUE(blog.AttachmentUploadBodies().empty());
      // The text is the beginning of the upload line counted further down, kept short so that
      // other messages with these characters are ruled out too.
      EXPECT_EQ(Count(messages, "图片"), 0);
      for (const demo_blog::Post& post : posts) {
        EXPECT_NE(post.content.find("<img src=\"" + images), std::string::npos) << post.content;
      }
      continue;
    }
    // One file an article (the sample site serves GIFs), each with its line.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(Count(messages, "图片已上传："), 3) << result.out;
    for (const demo_blog::Attachment& a : stored) {
      // The search for the dash starts at index 6, so an earlier dash stays in the stem:
      // "news-1-17.gif" would give "news-1". Without a dash from there on, the whole name would be
      // kept and the log line below would not match.
      const std::string stem = a.filename.substr(0, a.filename.find('-', 6));
      // The stored name ends in .gif although the source address in the log line ends in .jpg: the
      // extension follows the served image, not its address.
      EXPECT_TRUE(a.filename.ends_with(".gif")) << a.filename;
      const std::string line = "图片已上传：" + images + "2026/12/" + stem + ".jpg → " +
                               blog.SiteAddress() + "/" + a.path;
      EXPECT_EQ(Count(messages, line), 1) << line << "\n" << result.out;
    }
    for (const demo_blog::Post& post : posts) {
      EXPECT_EQ(post.content.find(images), std::string::npos) << post.content;
      EXPECT_NE(post.content.find(blog.SiteAddress() + "/content/uploadfile/"), std::string::npos)
          << post.content;
    }
  }
}

}  // namespace
}  // namespace ferrowick::cli::testing
