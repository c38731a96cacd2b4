// The post template, its header lines, the category id and the filled body.
#include "publish/post_body.h"

#include <gtest/gtest.h>

#include <string>

#include "publish/publish_rig.h"

namespace ferrowick::publish::testing {
namespace {

constexpr char kDelimiter[] = "------WebKitFormBoundaryTAWYFqTfp7WwwKrB";

// The body a browser sends for these sixteen fields, written out by hand.
std::string ExpectedBody(const std::string& title, const std::string& content,
                         const std::string& sort, const std::string& postdate,
                         const std::string& token) {
  const std::pair<std::string, std::string> fields[] = {
      {"title", title},       {"titlecolor", ""}, {"img2local", "1"}, {"as_logid", "-1"},
      {"content", content},   {"excerpt", ""},    {"sort", sort},     {"tag", ""},
      {"postdate", postdate}, {"alias", ""},      {"password", ""},   {"allow_remark", "y"},
      {"token", token},       {"ishide", ""},     {"gid", "-1"},      {"author", "2"},
  };
  std::string body;
  for (const auto& [name, value] : fields) {
    body += std::string(kDelimiter) + "\r\n" + "Content-Disposition: form-data; name=\"" + name +
            "\"\r\n\r\n" + value + "\r\n";
  }
  return body + kDelimiter + "--\r\n";
}

TEST(PostTemplate, IsTheSixteenPartsWithPlaceholders) {
  EXPECT_EQ(U(PostTemplate()),
            ExpectedBody("[文章标题]", "[文章内容]", "[分类ID]", "[发布时间]", "[token]"));
}

TEST(PostHeaderText, IsThreeLinesJoinedByCrLf) {
  EXPECT_EQ(PostHeaderText(),
            "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
            "like Gecko) Chrome/87.0.4280.66 Safari/537.36\r\n"
            "Referer: http://127.0.0.1/admin/write_log.php\r\n"
            "Content-Type: multipart/form-data; boundary=----WebKitFormBoundaryTAWYFqTfp7WwwKrB");
}

TEST(CategoryId, ReadsTheSelectionAsAnInteger) {
  struct Case {
    std::optional<text::Text> selected;
    std::string want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {std::nullopt, "0"},  // no selection
           {"3", "3"},
           {"007", "7"},
           {" 12", "12"},
           {"12abc", "12"},
           {"-1", "-1"},
           {"+5", "5"},
           {"abc", "0"},
           {"", "0"},
           {"99999999999", "0"},  // beyond the int range
       }) {
    SCOPED_TRACE(c.selected.value_or("(none)"));
    EXPECT_EQ(CategoryId(c.selected), c.want);
  }
}

TEST(BuildPostBody, FillsEveryPlaceholderInOrder) {
  struct Case {
    std::string title, content, want_title, want_content;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"标题一", "<p>正文 & \"引号\"</p>", "标题一", "<p>正文 & \"引号\"</p>"},
           // A later placeholder inside the title is replaced too.
           {"about [token] and [分类ID]", "c", "about tok123 and 4", "c"},
           // Placeholders are matched without ASCII case.
           {"[TOKEN]", "c", "tok123", "c"},
           // The content placeholder in a title takes the content.
           {"[文章内容]!", "body", "body!", "body"},
           // An earlier placeholder inside the content stays.
           {"t", "keep [文章标题]", "t", "keep [文章标题]"},
           {"emoji 😀", "𠀀 rare", "emoji 😀", "𠀀 rare"},
       }) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(U(BuildPostBody(T(c.title), T(c.content), "4", "2026-12-22 08:09:10", "tok123")),
              ExpectedBody(c.want_title, c.want_content, "4", "2026-12-22 08:09:10", "tok123"));
  }
}

TEST(BuildPostBody, ReplacesAPlaceholderAtMostTenTimes) {
  std::string title;
  for (int i = 0; i < 12; ++i) title += "[token]";
  // The first ten of the body are the title's; the template's own stays.
  std::string want_title;
  for (int i = 0; i < 10; ++i) want_title += "T";
  want_title += "[token][token]";
  EXPECT_EQ(U(BuildPostBody(T(title), "", "1", "d", "T")),
            ExpectedBody(want_title, "", "1", "d", "[token]"));
}

}  // namespace
}  // namespace ferrowick::publish::testing
