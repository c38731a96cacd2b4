// The post form: each field's value on its own, the boundary, the header
// lines, the category id and the numeric references of the title and content.
#include "publish/post_body.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "publish/numeric_references.h"
#include "publish/publish_rig.h"

namespace ferrowick::publish::testing {
namespace {

// Compares the text the post form's builders return with bodies written out by hand. Body turns
// UTF-8 arguments into Text and calls BuildPostBody with the captured boundary, and ExpectedBody
// gives the bytes that must come back. The boundary tests go the other way: NewBoundary draws one,
// ChooseBoundary draws until no value holds it, and BuildPostForm returns a body together with the
// boundary it was built with. A delimiter line is the boundary with two more dashes in front, so
// this constant starts with six dashes and the boundary in the header with four.
constexpr char kDelimiter[] = "------WebKitFormBoundaryTAWYFqTfp7WwwKrB";

// The body a browser sends for these sixteen fields, written out by hand.
std::string ExpectedBody(const std::string& title, const std::string& content,
                         const std::string& sort, const std::string& postdate,
                         const std::string& token, const std::string& ishide = "",
                         const std::string& delimiter = kDelimiter) {
  // An array of pairs keeps the fields in the order written here. The comparison is byte for byte,
  // so the order counts as much as the values.
  const std::pair<std::string, std::string> fields[] = {
      {"title", title},       {"titlecolor", ""}, {"img2local", "1"}, {"as_logid", "-1"},
      {"content", content},   {"excerpt", ""},    {"sort", sort},     {"tag", ""},
      {"postdate", postdate}, {"alias", ""},      {"password", ""},   {"allow_remark", "y"},
      {"token", token},       {"ishide", ishide}, {"gid", "-1"},      {"author", "2"},
  };
  std::string body;
  for (const auto& [name, value] : fields) {
    // The CRLF after a value belongs to the delimiter that follows, not to the value. An empty
    // value therefore shows as the blank line followed directly by CRLF and the next delimiter.
    body += delimiter + "\r\n" + "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
            value + "\r\n";
  }
  // The closing delimiter has two dashes after it as well. With the sixteen opening ones this
  // makes seventeen places where the boundary stands in a body.
  return body + delimiter + "--\r\n";
}

// The body for UTF-8 title and content with the captured boundary.
std::string Body(const std::string& title, const std::string& content,
                 const std::string& category = "4", const std::string& time = "2026-12-22 08:09:10",
                 const std::string& token = "tok123", bool draft = false) {
  // The expected side stays in UTF-8 while these go through T into Text, so each comparison also
  // covers the conversion back to UTF-8.
  const text::Text t = T(title), c = T(content), id = T(category), when = T(time), key = T(token);
  return BuildPostBody({.title = t,
                        .content = c,
                        .category_id = id,
                        .publish_time = when,
                        .token = key,
                        .draft = draft},
                       kCapturedBoundary);
}

TEST(BuildPostBody, WithTheCapturedBoundaryIsTheBrowsersFormByteForByte) {
  // The placeholders of the form as a browser once sent it, given as values,
  // come out as that form.
  EXPECT_EQ(Body("[文章标题]", "[文章内容]", "[分类ID]", "[发布时间]", "[token]"),
            ExpectedBody("[文章标题]", "[文章内容]", "[分类ID]", "[发布时间]", "[token]"));
  // Everyday values beside the bracketed ones: they show that the first match does not hang on the
  // values being placeholder texts.
  EXPECT_EQ(Body("标题", "<p>正文</p>", "3", "2026-12-22 06:54:21", "8a2e"),
            ExpectedBody("标题", "<p>正文</p>", "3", "2026-12-22 06:54:21", "8a2e"));
}

TEST(PostHeaderText, IsThreeLinesJoinedByCrLfWithThePostsBoundary) {
  // The whole text is compared, so it also shows that no CRLF follows the third line. A caller
  // that appends a header must bring its own line break.
  EXPECT_EQ(PostHeaderText(kCapturedBoundary),
            "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
            "like Gecko) Chrome/87.0.4280.66 Safari/537.36\r\n"
            "Referer: http://127.0.0.1/admin/write_log.php\r\n"
            "Content-Type: multipart/form-data; boundary=----WebKitFormBoundaryTAWYFqTfp7WwwKrB");
  EXPECT_TRUE(PostHeaderText("----WebKitFormBoundary0123456789abcdef")
                  .ends_with("\r\nContent-Type: multipart/form-data; "
                             "boundary=----WebKitFormBoundary0123456789abcdef"));
}

TEST(CategoryId, ReadsTheSelectionAsAnInteger) {
  struct Case {
    std::optional<text::Text> selected;
    std::string want;
  };
  // Leading blanks, a sign and leading zeros are accepted, and reading stops at the first
  // character that is no digit, so "12abc" gives 12. Text without a leading number gives 0, the
  // same as no selection. A number above 2147483647 also gives 0 and is not cut down to the
  // largest int.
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
    // A missing selection has no text to show, so the trace prints "(none)" and a failure there
    // can be told from one on the empty string.
    SCOPED_TRACE(c.selected.value_or("(none)"));
    EXPECT_EQ(CategoryId(c.selected), c.want);
  }
}

TEST(BuildPostBody, EachValueGoesIntoItsOwnFieldOnly) {
  struct Case {
    std::string title, content;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"标题一", "<p>正文 & \"引号\"</p>"},
           // Placeholder texts in a title or content are text like any other:
           // the token, the category and the time go into their fields only.
           {"about [token] and [分类ID]", "c"},
           {"[TOKEN]", "c"},
           {"[文章内容]!", "body"},
           {"t", "keep [文章标题]"},
           {"leak [token] [发布时间]", "[token][分类ID][发布时间][文章标题][文章内容]"},
       }) {
    SCOPED_TRACE(c.title);
    // The whole body is compared, so a token or date put in the wrong place fails the case even
    // when its own field is right.
    EXPECT_EQ(Body(c.title, c.content),
              ExpectedBody(c.title, c.content, "4", "2026-12-22 08:09:10", "tok123"));
  }
}

TEST(BuildPostBody, APlaceholderInATitleIsNeverReplaced) {
  std::string title;
  // Twelve copies make 84 characters. If they were replaced by the token "T", the title would
  // shrink to twelve letters, and replacing just the first few would show too.
  for (int i = 0; i < 12; ++i) title += "[token]";
  EXPECT_EQ(Body(title, "", "1", "d", "T"), ExpectedBody(title, "", "1", "d", "T"));
}

TEST(BuildPostBody, ADraftDiffersOnlyInTheIshideValue) {
  const std::string plain = Body("标题", "<p>内容</p>");
  const std::string draft = Body("标题", "<p>内容</p>", "4", "2026-12-22 08:09:10", "tok123", true);
  EXPECT_EQ(plain, ExpectedBody("标题", "<p>内容</p>", "4", "2026-12-22 08:09:10", "tok123"));
  EXPECT_EQ(draft, ExpectedBody("标题", "<p>内容</p>", "4", "2026-12-22 08:09:10", "tok123", "y"));
  const std::string ishide = "name=\"ishide\"\r\n\r\n";
  // The offset just past the blank line of the ishide part, where its value starts. In the plain
  // body that value is empty, so putting "y" in at this point must give the draft body exactly.
  const std::size_t at = plain.find(ishide) + ishide.size();
  EXPECT_EQ(draft, plain.substr(0, at) + "y" + plain.substr(at));
}

TEST(ReferenceBeyondBmp, WritesOnlyCharactersBeyondTheBmpAsReferences) {
  struct Case {
    std::string name, utf8, want;
  };
  // The limit lies between U+FFFF, which stays as three bytes, and U+10000, which becomes
  // "&#x10000;". The hex digits are capitals without leading zeros. Existing markup such as
  // "&amp;" must pass unchanged, since escaping it again would alter the article.
  for (const Case& c : std::initializer_list<Case>{
           {"emoji", "😀", "&#x1F600;"},
           {"emoji in text", "表情😀测试", "表情&#x1F600;测试"},
           {"two in a row", "👍🎉", "&#x1F44D;&#x1F389;"},
           {"plane 2 CJK", "𠀀", "&#x20000;"},
           {"plane 2 in a word", "a𪚥b", "a&#x2A6A5;b"},
           {"the last code point", "\xF4\x8F\xBF\xBF", "&#x10FFFF;"},
           {"the first beyond the BMP", "\xF0\x90\x80\x80", "&#x10000;"},
           {"the last of the BMP stays", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
           {"Chinese stays", "中文标题", "中文标题"},
           {"Hangul stays", "한국어", "한국어"},
           {"Latin stays", "øß€", "øß€"},
           {"a GB18030-only BMP character stays", "\xE1\xB8\xBF", "\xE1\xB8\xBF"},  // U+1E3F
           {"markup stays", "<p>&amp;</p>", "<p>&amp;</p>"},
           {"empty", "", ""},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReferenceBeyondBmp(c.utf8), c.want);
  }
}

TEST(BuildPostBody, TitleAndContentCarryReferencesAndBmpTextAsUtf8) {
  // ø and ß are characters of the BMP that GBK cannot hold: Text keeps them
  // as four-byte GB18030 codes, like the characters beyond the BMP, and they
  // still go as UTF-8.
  EXPECT_EQ(T("ø").size(), 4u);
  // Both characters take four bytes in Text, so the length of the GB18030 code cannot decide which
  // one becomes a reference. The decision has to rest on the code point.
  EXPECT_EQ(T("😀").size(), 4u);
  struct Case {
    std::string name, title, content, want_title, want_content;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"BMP text byte for byte", "中文 한국어 øß€", "<p>内容 ø ß € 한</p>", "中文 한국어 øß€",
            "<p>内容 ø ß € 한</p>"},
           {"emoji and plane 2", "emoji 😀", "𠀀 rare 😀", "emoji &#x1F600;",
            "&#x20000; rare &#x1F600;"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Body(c.title, c.content),
              ExpectedBody(c.want_title, c.want_content, "4", "2026-12-22 08:09:10", "tok123"));
  }
}

TEST(NewBoundary, IsTheBrowsersPrefixAndSixteenFreshLettersOrDigits) {
  std::set<std::string> seen;
  std::set<char> characters;
  for (int i = 0; i < 200; ++i) {
    const std::string boundary = NewBoundary();
    // The match covers the whole string, which fixes its length at 22 + 16 characters. ASSERT
    // leaves the test on a mismatch, so the step of 22 below cannot run past the end of a shorter
    // boundary.
    ASSERT_TRUE(std::regex_match(boundary, std::regex("----WebKitFormBoundary[0-9A-Za-z]{16}")))
        << boundary;
    seen.insert(boundary);
    characters.insert(boundary.begin() + 22, boundary.end());
  }
  // A set drops duplicates, so 200 entries mean that no two draws were equal.
  EXPECT_EQ(seen.size(), 200u);
  // Digits, capitals and small letters all turn up.
  EXPECT_TRUE(characters.contains('7') || characters.contains('3'));
  // 3200 characters are drawn from 62 possible ones. Digits with one case of letters reach 36 at
  // most, so more than 50 needs both cases. The two cases alone could reach 52, which is why
  // digits have a check of their own.
  EXPECT_GT(characters.size(), 50u);
}

TEST(ChooseBoundary, DrawsAgainWhileTheBoundaryOccursInAValue) {
  std::array<std::string, 16> values{};
  // Indexes 4 and 0 are the places of content and title in the field order. The first candidate is
  // found in the content and the second in the title, so a search that stopped at the first value
  // would accept one too early.
  values[4] = "<p>----WebKitFormBoundaryAAAAAAAAAAAAAAAA</p>";
  values[0] = "title ----WebKitFormBoundaryBBBBBBBBBBBBBBBB";
  const std::vector<std::string> candidates = {"----WebKitFormBoundaryAAAAAAAAAAAAAAAA",
                                               "----WebKitFormBoundaryBBBBBBBBBBBBBBBB",
                                               "----WebKitFormBoundaryCCCCCCCCCCCCCCCC"};
  std::size_t drawn = 0;
  // A fourth draw would make at() throw, so the call must stop at the first candidate that no
  // value holds.
  EXPECT_EQ(ChooseBoundary(values, [&] { return candidates.at(drawn++); }),
            "----WebKitFormBoundaryCCCCCCCCCCCCCCCC");
  EXPECT_EQ(drawn, 3u);
}

TEST(BuildPostForm, GivesEveryPostAFreshBoundaryThatNoValueHolds) {
  const text::Text title = T("标题");
  // The content carries a full delimiter line of the captured boundary. Under that fixed boundary
  // it would end the content field early; under a fresh one it is plain text.
  const text::Text content = T("<p>------WebKitFormBoundaryTAWYFqTfp7WwwKrB</p>");
  const PostFields fields{.title = title,
                          .content = content,
                          .category_id = "1",
                          .publish_time = "2026-12-22 08:09:10",
                          .token = "tok"};
  const PostForm first = BuildPostForm(fields);
  const PostForm second = BuildPostForm(fields);
  // The same fields are used twice, so the boundary cannot be something worked out from the
  // values.
  EXPECT_NE(first.boundary, second.boundary);
  for (const PostForm& form : {first, second}) {
    SCOPED_TRACE(form.boundary);
    // Building again with the returned boundary must give the same body, which ties the two
    // members of the form together. If they differed, the header would announce a boundary that
    // the body does not use.
    EXPECT_EQ(form.body, BuildPostBody(fields, form.boundary));
    // The boundary occurs only in the seventeen delimiter lines.
    std::size_t count = 0;
    for (std::size_t at = form.body.find(form.boundary); at != std::string::npos;
         at = form.body.find(form.boundary, at + 1)) {
      ++count;
    }
    // Sixteen opening delimiters and the closing one. A higher count would mean that a value holds
    // the boundary too.
    EXPECT_EQ(count, 17u);
    for (const std::string& value : PostValues(fields)) {
      EXPECT_EQ(value.find(form.boundary), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
