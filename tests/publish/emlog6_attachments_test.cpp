// The emlog 6 attachment uploader on its own: the captured attachment lists
// read item by item, the names of a run's uploads, and the answers of a blog
// that says less than it seems to (a redirect with nothing stored, an address
// shared with another file, a relative address, a refusal, the login form).
#include "publish/emlog6_attachments.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "publish/image_texts.h"
#include "publish/publish_rig.h"
#include "support/http_server.h"

namespace ferrowick::publish::testing {
namespace {

std::string EmlogFixture(const std::string& name) {
  std::ifstream file(std::string(FERROWICK_EMLOG_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(Emlog6Attachments, ReadsTheCapturedListsItemByItem) {
  const std::vector<ListedAttachment> first =
      ListedAttachments(EmlogFixture("attlib-logid0-response.html"));
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].address,
            "http://127.0.0.1:18580/content/uploadfile/202701/32d31798842249.png");
  EXPECT_EQ(first[0].file_name, "a.png");
  EXPECT_EQ(first[2].file_name, "c.png");

  const std::vector<ListedAttachment> thumbs =
      ListedAttachments(EmlogFixture("attlib-logid0-after-thumbnail-response.html"));
  ASSERT_EQ(thumbs.size(), 6u);
  // The original's address, not its thumbnail's; both same-name rows at one address.
  EXPECT_EQ(thumbs[3].address,
            "http://127.0.0.1:18580/content/uploadfile/202701/67c81798842284.png");
  EXPECT_EQ(thumbs[4].address, thumbs[5].address);

  const std::vector<ListedAttachment> last =
      ListedAttachments(EmlogFixture("attlib-logid0-final-response.html"));
  ASSERT_EQ(last.size(), 11u);
  EXPECT_EQ(last[9].file_name, "notes.txt");
  EXPECT_EQ(last[10].file_name, "a&amp;b.png");
  EXPECT_TRUE(ListedAttachments("<html>附件库（0）</html>").empty());
}

TEST(Emlog6Attachments, NamesEveryUploadOfARunApart) {
  struct Case {
    const char* address;
    const char* extension;
    int number;
    const char* name;
  };
  for (const Case& c : {Case{"http://h/a/photo-1.jpg?x=1", "png", 3, "photo-1-0a1b2c3d-3.png"},
                        Case{"https://h/", "gif", 1, "image-0a1b2c3d-1.gif"},
                        Case{"http://h/%E5%9B%BE.webp", "jpg", 12, "E59BBE-0a1b2c3d-12.jpg"}}) {
    EXPECT_EQ(AttachmentFileName(c.address, c.extension, "0a1b2c3d", c.number), c.name);
  }
}

TEST(Emlog6Attachments, ReadsTheSizeLimitOfARefusal) {
  struct Case {
    const char* message;
    std::optional<std::size_t> limit;
  };
  for (const Case& c :
       {Case{"文件大小超过系统2M限制", 2097152}, Case{"文件大小超过系统512k限制", 524288},
        Case{"文件大小超过系统1G限制", 1073741824}, Case{"文件大小超过系统1000限制", 1000},
        Case{"错误的文件类型", std::nullopt}, Case{"文件大小超出20MB的限制", std::nullopt},
        Case{"文件大小超过系统M限制", std::nullopt}}) {
    EXPECT_EQ(RefusedSizeLimit(c.message), c.limit) << c.message;
  }
}

// A blog whose upload answers `upload_status` (a 302 to the list, or another
// answer with `upload_body`) and whose list is made by `list` from the name
// the file was sent under.
struct LyingBlog {
  LyingBlog(int upload_status, std::string upload_body,
            std::function<std::string(const std::string& root, const std::string& name)> list) {
    server.server().Post("/admin/attachment.php",
                         [=, this](const httplib::Request& req, httplib::Response& res) {
                           if (req.has_file("attach[]"))
                             sent_name = req.get_file_value("attach[]").filename;
                           res.status = upload_status;
                           if (upload_status == 302)
                             res.set_header("Location", "attachment.php?action=attlib&logid=0");
                           res.set_content(upload_body, "text/html; charset=UTF-8");
                         });
    server.server().Get("/admin/attachment.php",
                        [=, this](const httplib::Request&, httplib::Response& res) {
                          res.set_content(list(Root(), sent_name), "text/html; charset=UTF-8");
                        });
    EXPECT_TRUE(server.Start());
  }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(server.port()); }

  ferrowick::testing::HttpServer server;
  std::string sent_name;
};

std::string Item(const std::string& href, const std::string& name) {
  return "\t<li id=\"attlist\"><a href=\"" + href + "\" target=\"_blank\" title=\"" + name +
         "\"><img src=\"../x\" width=\"90\" height=\"90\" border=\"0\" align=\"absmiddle\"/></a>\n";
}

TEST(Emlog6Attachments, CountsAnUploadOnlyWhenTheListShowsItAtAnAddressOfItsOwn) {
  const std::string png = EmlogFixture("fetch-uploaded-png-response.png");
  const FetchedImage image{.bytes = png, .type = SniffImageType(png)};
  ASSERT_TRUE(image.type);
  struct Case {
    std::string name;
    int status;
    std::string body;
    std::function<std::string(const std::string&, const std::string&)> list;
    std::string reason;  // empty: uploaded, at root + "/content/uploadfile/202701/new.png"
  };
  const std::string stored = "/content/uploadfile/202701/new.png";
  const std::vector<Case> cases = {
      {"listed", 302, "",
       [&](const std::string& root, const std::string& name) {
         return Item(root + "/content/uploadfile/202701/old.png", "old.png") +
                Item(root + stored, name);
       },
       ""},
      {"a redirect with nothing stored", 302, "",
       [](const std::string&, const std::string&) {
         return EmlogFixture("attlib-logid0-response.html");
       },
       std::string(kNotInAttachmentList)},
      {"stored over another file", 302, "",
       [&](const std::string& root, const std::string& name) {
         return Item(root + stored, "other.png") + Item(root + stored, name);
       },
       std::string(kSharedStoredAddress)},
      {"a relative address", 302, "",
       [&](const std::string&, const std::string& name) { return Item("../content/x.png", name); },
       std::string(kNoImageAddress)},
      {"a bare 500", 500, "", nullptr, "500"},
      {"the size refusal", 200, EmlogFixture("upload-oversize-response.html"), nullptr,
       "文件大小超过系统2M限制"},
      {"the login form", 200, EmlogFixture("upload-without-login-response.html"), nullptr,
       "登录已失效，请重新登录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LyingBlog blog(
        c.status, c.body,
        c.list ? c.list : [](const std::string&, const std::string&) { return std::string(); });
    Session session;
    session.SetCookies("EM_AUTHCOOKIE_x=admin%7C%7C0");
    Emlog6Attachments uploader(session, T(blog.Root()));
    const UploadedImage outcome = uploader.Upload("http://source/a/red.png", image);
    if (c.reason.empty()) {
      EXPECT_TRUE(outcome.uploaded);
      EXPECT_EQ(outcome.blog_address, blog.Root() + stored);
    } else {
      EXPECT_FALSE(outcome.uploaded);
      EXPECT_EQ(U(outcome.reason), c.reason);
    }
    EXPECT_TRUE(blog.sent_name.starts_with("red-")) << blog.sent_name;
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
