// Images into an emlog 6 blog with 图片上传到博客: the pictures article of the
// sample site posted to the demo blog through the real posting loop. The
// jpg, png and gif go up once each through the admin attachment upload and
// their src become the addresses the blog's attachment list gives; a WebP, a
// PNG over the blog's 2 MB limit and an unreachable image keep theirs, with
// one log line each. With the box off the save page gets exactly the body it
// got before images could go up.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "publish/login.h"
#include "publish/post_body.h"
#include "publish/posting.h"
#include "publish/publish_rig.h"
#include "sample_images.h"
#include "sample_site.h"

namespace ferrowick::publish::testing {
namespace {

struct PicturesRig : BlogRig {
  PicturesRig()
      : unreachable("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gone/picture.png"),
        site([this] {
          sample_site::SiteOptions options;
          options.unreachable_image = unreachable;
          return options;
        }()) {
    EXPECT_TRUE(site.Start());
    EXPECT_TRUE(RunLogin(context));
    window.SelectCategory(1);
  }

  std::string Picture(const std::string& name) const { return site.Root() + "/pictures/" + name; }
  std::string Content() const { return sample_site::PicturesContent(site.Root(), unreachable); }
  // The blog's address of each stored file, by the picture it came from.
  std::string BlogAddressOf(const std::string& stem) const {
    for (const demo_blog::Attachment& a : blog.Attachments()) {
      if (a.filename.starts_with(stem + "-")) return blog.SiteAddress() + "/" + a.path;
    }
    return {};
  }

  std::string unreachable;
  sample_site::SampleSite site;
};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

int CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.starts_with(prefix);
  }));
}

TEST(Emlog6Images, JpgPngAndGifGoUpOnceAndTheOthersKeepTheirAddresses) {
  PicturesRig rig;
  rig.context.rules.upload_images = true;
  const std::string content = rig.Content();
  rig.AddResult("示例新闻：图片测试", content);
  RunPosting(rig.context);

  // The three the blog takes, each once, under names of this run.
  const std::vector<demo_blog::Attachment> stored = rig.blog.Attachments();
  ASSERT_EQ(stored.size(), 3u);
  std::map<std::string, std::string> bytes_of;
  for (const demo_blog::Attachment& a : stored) {
    EXPECT_TRUE(std::regex_match(a.filename,
                                 std::regex("(red-[0-9a-f]{8}-[0-9]+\\.png|photo-[0-9a-f]{8}-[0-9]+"
                                            "\\.jpg|anim-[0-9a-f]{8}-[0-9]+\\.gif)")))
        << a.filename;
    bytes_of[a.filename.substr(0, a.filename.find('-'))] = a.bytes;
  }
  EXPECT_EQ(bytes_of["red"], sample_site::PictureNamed("red.png")->bytes);
  EXPECT_EQ(bytes_of["photo"], sample_site::PictureNamed("photo.jpg")->bytes);
  EXPECT_EQ(bytes_of["anim"], sample_site::PictureNamed("anim.gif")->bytes);
  // The WebP never went to the blog; the PNG over 2 MB did and was refused.
  EXPECT_EQ(rig.blog.AttachmentUploadBodies().size(), 4u);

  std::string expected = content;
  for (const auto& [name, stem] : std::vector<std::pair<std::string, std::string>>{
           {"red.png", "red"}, {"photo.jpg", "photo"}, {"anim.gif", "anim"}}) {
    ASSERT_FALSE(rig.BlogAddressOf(stem).empty()) << stem;
    expected = ReplaceAll(expected, rig.Picture(name), rig.BlogAddressOf(stem));
  }
  ASSERT_EQ(rig.blog.Posts().size(), 1u);
  // The blog trims the content it stores.
  while (expected.ends_with('\n')) expected.pop_back();
  EXPECT_EQ(rig.blog.Posts()[0].content, expected);
  // Each rewritten address serves the picture.
  httplib::Client blog_client("127.0.0.1", rig.blog.port());
  auto served = blog_client.Get(rig.BlogAddressOf("photo").substr(rig.blog.SiteAddress().size()));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, sample_site::PictureNamed("photo.jpg")->bytes);

  const std::vector<std::string> log = LogMessages(rig.window);
  for (const auto& [name, stem] : std::vector<std::pair<std::string, std::string>>{
           {"red.png", "red"}, {"photo.jpg", "photo"}, {"anim.gif", "anim"}}) {
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "图片已上传：" + rig.Picture(name) + " → " + rig.BlogAddressOf(stem)),
              1)
        << name;
  }
  EXPECT_EQ(std::count(log.begin(), log.end(),
                       "图片未上传：" + rig.Picture("pic.webp") + " 不是 jpg、png 或 gif 图片"),
            1);
  EXPECT_EQ(std::count(log.begin(), log.end(),
                       "图片未上传：" + rig.Picture("huge.png") + " 文件大小超过系统2M限制"),
            1);
  EXPECT_EQ(CountStarting(log, "图片未上传：" + rig.unreachable + " 711"), 1);
  EXPECT_EQ(CountStarting(log, "图片未上传："), 3);
  EXPECT_EQ(CountStarting(log, "图片已上传："), 3);
  // The image lines come before the article's own.
  const auto posting = std::find(log.begin(), log.end(), "正在发布：示例新闻：图片测试");
  ASSERT_NE(posting, log.end());
  EXPECT_EQ(CountStarting(std::vector<std::string>(posting, log.end()), "图片"), 0);
}

TEST(Emlog6Images, AnImageTwoArticlesShareGoesUpOnce) {
  PicturesRig rig;
  rig.context.rules.upload_images = true;
  const std::string shared = "<p><img src=\"" + rig.Picture("red.png") + "\"></p>";
  rig.AddResult("第一篇", shared);
  rig.AddResult("第二篇", shared + "<p><img src=\"" + rig.Picture("anim.gif") + "\"></p>");
  RunPosting(rig.context);

  ASSERT_EQ(rig.blog.Attachments().size(), 2u);
  const std::string red = rig.BlogAddressOf("red");
  ASSERT_FALSE(red.empty());
  const std::vector<demo_blog::Post> posts = rig.blog.Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].content, "<p><img src=\"" + red + "\"></p><p><img src=\"" +
                                  rig.BlogAddressOf("anim") + "\"></p>");
  EXPECT_EQ(posts[1].content, "<p><img src=\"" + red + "\"></p>");
  EXPECT_EQ(CountStarting(LogMessages(rig.window), "图片已上传：" + rig.Picture("red.png")), 1);
}

// Once the blog has refused a file for its size, a later one over that limit
// is not sent: it keeps its address with the blog's reason.
TEST(Emlog6Images, AfterASizeRefusalALargerImageIsNotSent) {
  PicturesRig rig;
  rig.context.rules.upload_images = true;
  rig.AddResult("第一篇", "<p><img src=\"" + rig.Picture("huge.png") + "\"></p>");
  rig.AddResult("第二篇", "<p><img src=\"" + rig.Picture("huge.png") + "?again=1\"></p>" +
                              "<p><img src=\"" + rig.Picture("red.png") + "\"></p>");
  RunPosting(rig.context);

  // The huge one posted first went and was refused; the other stayed home.
  EXPECT_EQ(rig.blog.AttachmentUploadBodies().size(), 2u);
  ASSERT_EQ(rig.blog.Attachments().size(), 1u);
  const std::vector<std::string> log = LogMessages(rig.window);
  EXPECT_EQ(
      CountStarting(log, "图片未上传：" + rig.Picture("huge.png") + " 文件大小超过系统2M限制"), 1);
  EXPECT_EQ(CountStarting(
                log, "图片未上传：" + rig.Picture("huge.png") + "?again=1 文件大小超过系统2M限制"),
            1);
  EXPECT_EQ(CountStarting(log, "图片已上传：" + rig.Picture("red.png")), 1);
}

// The save page's body as the posting built it before images could go up:
// the same fields, the boundary the request named.
std::string ExpectedBody(const demo_blog::Post& post, const std::string& title,
                         const std::string& content) {
  const std::string boundary = post.content_type.substr(post.content_type.find("boundary=") + 9);
  const text::Text t = T(title), c = T(content), publish = T(post.postdate), token = T(post.token);
  return BuildPostBody({.title = t,
                        .content = c,
                        .category_id = "2",
                        .publish_time = publish,
                        .token = token,
                        .draft = false},
                       boundary);
}

TEST(Emlog6Images, WithTheBoxOffTheSavePageGetsTodaysBody) {
  for (const bool upload : {false, true}) {
    SCOPED_TRACE(upload);
    PicturesRig rig;
    rig.context.rules.upload_images = upload;
    const std::string content = rig.Content();
    rig.AddResult("示例新闻：图片测试", content);
    RunPosting(rig.context);

    const std::vector<demo_blog::Post> saves = rig.blog.SaveRequests();
    ASSERT_EQ(saves.size(), 1u);
    std::string sent = content;
    if (upload) {
      sent = ReplaceAll(sent, rig.Picture("red.png"), rig.BlogAddressOf("red"));
      sent = ReplaceAll(sent, rig.Picture("photo.jpg"), rig.BlogAddressOf("photo"));
      sent = ReplaceAll(sent, rig.Picture("anim.gif"), rig.BlogAddressOf("anim"));
    }
    EXPECT_EQ(saves[0].raw_body, ExpectedBody(saves[0], "示例新闻：图片测试", sent));
    // Off: no request but the save page's; no image line.
    EXPECT_EQ(rig.blog.AttachmentUploadBodies().empty(), !upload);
    EXPECT_EQ(CountStarting(LogMessages(rig.window), "图片"), upload ? 6 : 0);
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
