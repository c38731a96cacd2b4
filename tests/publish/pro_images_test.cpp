// Images into an emlog pro blog: the article's http images fetched from the
// sample site, uploaded through the API's upload call (answered as a real
// emlog pro 2.6.27 answered) and their src rewritten; an unreachable image
// keeps its address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "publish/pro/image_upload.h"
#include "publish/pro/pro_posting.h"
#include "publish/pro_fixture_blog.h"
#include "publish/publish_rig.h"
#include "sample_site.h"
#include "support/raw_server.h"
#include "ui/blog_kind.h"

namespace ferrowick::publish::testing {
namespace {

using ferrowick::testing::RecordedRequest;

// The address the captured upload answered (its JSON escapes each "/").
constexpr char kUploaded[] = "http://127.0.0.1:18581/content/uploadfile/202612/f7941797936812.png";

// Undoes form encoding one character at a time, so that a posted field can be compared with plain
// text: "a+b%2F" becomes "a b/". FormValue leaves its values encoded, which is why the article's
// content goes through here first.
std::string Decoded(const std::string& encoded) {
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    // This has to be tested on the encoded text: a real plus sign arrives as "%2B" and is restored
    // by the branch below, never turned into a space.
    if (encoded[i] == '+') {
      out += ' ';
    } else if (encoded[i] == '%' && i + 2 < encoded.size()) {
      // The condition above makes sure that two characters follow the percent sign; a cut-off "%4"
      // at the end is copied as it stands. Two characters that do not start with a hex number make
      // std::stoi throw.
      out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own step skips the percent sign.
      i += 2;
    } else {
      out += encoded[i];
    }
  }
  return out;
}

TEST(ProImages, UploadsTheArticlesImagesOnceAndRewritesTheirAddresses) {
  sample_site::SampleSite site;
  ASSERT_TRUE(site.Start());
  // A port held bound but never listening: connections to it are refused,
  // and no other server of a test running beside this one can take it.
  const int held = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string unreachable =
      "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/gone/picture.png";
  struct CloseHeld {
    int fd;
    ~CloseHeld() { ::close(fd); }
  } close_held{held};
  const std::string root = site.Root();
  const std::string content =
      "<p><img src=\"" + root + "/uploads/2026/12/photo-1.jpg\" alt=\"1\"></p>"
      "<p><IMG alt='2' SRC='" + root + "/uploads/2026/12/photo-2.jpg'></p>"
      "<p><img src=\"" + root + "/uploads/2026/12/photo-3.jpg\"></p>"
      "<p><img src=\"" + unreachable + "\"><img src=\"/relative/stays.jpg\"></p>"
      "<p><img src=\"" + root + "/uploads/2026/12/photo-1.jpg\" alt=\"again\"></p>";

  ProFixtureBlog blog({ProAnswer("27-upload-png"), ProAnswer("27-upload-png"),
                       ProAnswer("27-upload-png"), ProAnswer("09-article_post-form-published")});
  MemoryWindow window;
  Session session;
  session.SetSite(blog.SiteAddress());
  window.SetChoiceIndex(ui::kChoiceBlogKind, static_cast<int>(ui::BlogKind::kEmlogPro));
  window.SetFieldText(ui::kFieldPassword, kProKey);
  const int row = window.AppendRow(ui::Table::kResults);
  window.SetCell(ui::Table::kResults, row, 1, T("有图的文章"));
  window.SetCell(ui::Table::kResults, row, 2, T(content));
  PublishContext context{.window = &window, .session = &session};
  context.rules.upload_images = true;
  pro::RunProPosting(context);

  const std::vector<RecordedRequest> requests = blog.Requests();
  ASSERT_EQ(requests.size(), 4u);  // three images, each once, then the article
  const RecordedRequest captured = CapturedRequest("27-upload-png");
  std::vector<std::string> names;
  for (int n = 0; n < 3; ++n) {
    const RecordedRequest& upload = requests[n];
    SCOPED_TRACE(n);
    EXPECT_EQ(upload.request_line, captured.request_line);
    EXPECT_EQ(upload.raw.find(kProKey), std::string::npos);
    const std::string type = upload.Header("Content-Type");
    ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
    const std::string boundary = type.substr(type.find('=') + 1);
    // The captured form's shape: the file in the field "file" after the key's fields.
    const std::string file_head = "Content-Disposition: form-data; name=\"file\"; filename=\"";
    EXPECT_TRUE(upload.body.starts_with("--" + boundary +
                                        "\r\nContent-Disposition: form-data; name=\"req_time\"\r\n\r\n"));
    EXPECT_NE(upload.body.find("name=\"req_sign\"\r\n\r\n"), std::string::npos);
    const std::size_t file = upload.body.find(file_head);
    ASSERT_NE(file, std::string::npos);
    const std::size_t name_end = upload.body.find('"', file + file_head.size());
    names.push_back(upload.body.substr(file + file_head.size(), name_end - file - file_head.size()));
    // The sample site serves GIFs whatever the name says: the name follows the bytes.
    const std::string part_head = "\"\r\nContent-Type: image/gif\r\n\r\n";
    EXPECT_EQ(upload.body.substr(name_end, part_head.size()), part_head);
    EXPECT_EQ(upload.body.substr(name_end + part_head.size(), 6), "GIF89a");
    EXPECT_TRUE(upload.body.ends_with("\r\n--" + boundary + "--\r\n"));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"photo-1.gif", "photo-2.gif", "photo-3.gif"}));

  const std::string posted = Decoded(FormValue(requests[3].body, "content"));
  std::string expected = content;
  for (const std::string path : {"/uploads/2026/12/photo-1.jpg", "/uploads/2026/12/photo-2.jpg",
                                 "/uploads/2026/12/photo-3.jpg"}) {
    for (std::size_t at; (at = expected.find(root + path)) != std::string::npos;) {
      expected.replace(at, root.size() + path.size(), kUploaded);
    }
  }
  EXPECT_EQ(posted, expected);
  // One line an image, uploaded or not, in the order the article first names
  // them; photo-1 again gives none.
  const std::vector<std::string> log = LogMessages(window);
  ASSERT_GE(log.size(), 4u);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(log[n], "图片已上传：" + root + "/uploads/2026/12/photo-" + std::to_string(n + 1) +
                          ".jpg → " + kUploaded);
  }
  EXPECT_TRUE(log[3].starts_with("图片未上传：" + unreachable + " 711")) << log[3];
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.starts_with("图片未上传："); }),
            1);
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.starts_with("图片已上传："); }),
            3);
}

// The sniffed type is optional, and the table writes a missing one as an empty extension, as for
// the text file.
TEST(ProImages, TheFileTypeComesFromTheFirstBytes) {
  struct Case {
    const char* file;
    std::string extension;
  };
  for (const Case& c : {Case{"samples/red-4x3.png", "png"}, Case{"samples/blue-5x2.jpg", "jpg"},
                        Case{"samples/notes.txt", ""}}) {
    SCOPED_TRACE(c.file);
    const auto type = pro::SniffImageType(ProFixture(c.file));
    EXPECT_EQ(type ? std::string(type->extension) : "", c.extension);
  }
  EXPECT_EQ(std::string(pro::SniffImageType("GIF87a....")->extension), "gif");
  // The query is dropped and the old extension gives way to the sniffed one, so "photo-1.jpg?x=1"
  // with "gif" becomes "photo-1.gif".
  EXPECT_EQ(pro::UploadFileName("http://h/a/photo-1.jpg?x=1", "gif"), "photo-1.gif");
  // An address without a last path segment falls back to the name "image".
  EXPECT_EQ(pro::UploadFileName("https://h/", "png"), "image.png");
}

TEST(ProImages, OnlyHttpSourcesOfImgTagsAreFound) {
  // Left out are a tag whose name merely begins with img, the data-src attribute, the ftp address
  // and the src of a p tag. The unquoted HTTPS source counts, and its address keeps its capitals.
  const auto sources = pro::HttpImageSources(
      "<img src=\"http://a/1.png\"><imgx src=\"http://b/\"><img data-src=\"http://c/\" "
      "src=HTTPS://d/2.gif><img src=\"ftp://e/\"><p src=\"http://f/\">");
  std::vector<std::string> found;
  for (const auto& source : sources) found.push_back(source.address);
  EXPECT_EQ(found, (std::vector<std::string>{"http://a/1.png", "HTTPS://d/2.gif"}));
}

// An image past 编辑框_图片大小上限 is fetched no further than the cap and
// keeps its address: here an endless one and one of 3 MB under a cap of 1 MB,
// beside a small one that is uploaded.
TEST(ProImages, AnImagePastTheCapKeepsItsAddress) {
  sample_site::SampleSite site;
  site.server().Get("/endless.gif", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("image/gif", [](size_t offset, httplib::DataSink& sink) {
      const std::string chunk =
          offset == 0 ? "GIF89a" + std::string(65530, 'x') : std::string(65536, 'x');
      return sink.write(chunk.data(), chunk.size());
    });
  });
  site.server().Get("/large.gif", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("GIF89a" + std::string(3 << 20, 'x'), "image/gif");
  });
  ASSERT_TRUE(site.Start());
  const std::string root = site.Root();
  const std::string content = "<img src=\"" + root + "/endless.gif\"><img src=\"" + root +
                              "/large.gif\"><img src=\"" + root + "/uploads/2026/12/photo-1.jpg\">";
  ProFixtureBlog blog({ProAnswer("27-upload-png"), ProAnswer("09-article_post-form-published")});
  MemoryWindow window;
  Session session;
  session.SetSite(blog.SiteAddress());
  window.SetChoiceIndex(ui::kChoiceBlogKind, static_cast<int>(ui::BlogKind::kEmlogPro));
  window.SetFieldText(ui::kFieldPassword, kProKey);
  const int row = window.AppendRow(ui::Table::kResults);
  window.SetCell(ui::Table::kResults, row, 1, T("大图"));
  window.SetCell(ui::Table::kResults, row, 2, T(content));
  PublishContext context{.window = &window, .session = &session};
  context.rules.upload_images = true;
  context.rules.image_max_mb = "1";
  pro::RunProPosting(context);

  const std::vector<RecordedRequest> requests = blog.Requests();
  ASSERT_EQ(requests.size(), 2u);  // the small image, then the article
  const std::string posted = Decoded(FormValue(requests[1].body, "content"));
  EXPECT_EQ(posted, "<img src=\"" + root + "/endless.gif\"><img src=\"" + root +
                        "/large.gif\"><img src=\"" + kUploaded + "\">");
  const std::vector<std::string> log = LogMessages(window);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "图片未上传：" + root + "/endless.gif 图片大于上限 1 MB");
  EXPECT_EQ(log[1], "图片未上传：" + root + "/large.gif 图片大于上限 1 MB");
}

}  // namespace
}  // namespace ferrowick::publish::testing
