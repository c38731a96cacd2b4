// Reading the save page's answer: saved, saved as a draft, or refused with
// the blog's reason, from the pages a real emlog 6.0.0 served.
#include "publish/save_answer.h"

#include <gtest/gtest.h>

#include <string>

#include "publish/fixture_blog.h"
#include "publish/page_text.h"
#include "publish/publish_rig.h"

namespace ferrowick::publish::testing {
namespace {

// Builds an answer by hand, so that ReadSaveAnswer can be tested without a server. The status 0 is
// used below for a request that got no answer at all.
http::ComResponse Answer(int status, std::string headers, std::string body = "") {
  http::ComResponse answer;
  answer.status_code = status;
  answer.returned_headers = std::move(headers);
  answer.body = std::move(body);
  return answer;
}

// The outcome depends on the answer and on whether a draft was asked for, so the same redirect
// appears with both values of the flag.
TEST(ReadSaveAnswer, TellsSavedDraftAndRefusedAnswersApart) {
  struct Case {
    std::string name;
    http::ComResponse answer;
    bool draft;
    SaveOutcome want;
    std::string want_reason;  // UTF-8
  };
  // The two redirects differ in their target, and "pid=draft" is what marks the list of drafts. It
  // counts only when a draft was asked for: without the flag the same redirect reads as published.
  const std::string to_posts = "Content-Type: text/html\r\nLocation: ./admin_log.php?active_post=1";
  const std::string to_drafts =
      "Content-Type: text/html\r\nLocation: ./admin_log.php?pid=draft&active_savedraft=1";
  // The failure text is held as Text, hence the conversion. The verdict must hand it on unchanged
  // as its reason, while an answer without a readable page gives its bare status number.
  http::ComResponse unreachable = Answer(0, "");
  unreachable.failure_text = T("711 发送请求失败!");
  for (const Case& c : std::initializer_list<Case>{
           {"302", Answer(302, to_posts), false, SaveOutcome::kPublished, ""},
           {"302 to the drafts without drafts", Answer(302, to_drafts), false,
            SaveOutcome::kPublished, ""},
           {"302 to the drafts", Answer(302, to_drafts), true, SaveOutcome::kDraft, ""},
           {"location in small letters", Answer(302, "location: admin_log.php?pid=draft"), true,
            SaveOutcome::kDraft, ""},
           // The blog published it instead of keeping it hidden.
           {"302 elsewhere with drafts", Answer(302, to_posts), true, SaveOutcome::kPublished, ""},
           {"no answer", unreachable, false, SaveOutcome::kFailed, "711 发送请求失败!"},
           {"500 without a page", Answer(500, "", "Internal Server Error"), false,
            SaveOutcome::kFailed, "500"},
           {"200 without a page", Answer(200, "", ""), false, SaveOutcome::kFailed, "200"},
           {"the token error", Answer(200, "", EmlogFixture("save-wrong-token-response.html")),
            false, SaveOutcome::kFailed, "权限不足，token error"},
           {"the SQL error of a four-byte character",
            Answer(200, "", EmlogFixture("save-4byte-utf8-response.html")), false,
            SaveOutcome::kFailed,
            "SQL语句执行错误: SELECT gid FROM emlog_blog WHERE title='表情😀测试' and "
            "date='1797907800' LIMIT 1 Illegal mix of collations (utf8mb4_general_ci,IMPLICIT) "
            "and (utf8mb3_general_ci,COERCIBLE) for operation '='"},
           {"the login form", Answer(200, "", EmlogFixture("save-without-session-response.html")),
            false, SaveOutcome::kSessionExpired, "登录已失效，请重新登录"},
           {"the login form with drafts",
            Answer(200, "", EmlogFixture("save-without-session-response.html")), true,
            SaveOutcome::kSessionExpired, "登录已失效，请重新登录"},
       }) {
    SCOPED_TRACE(c.name);
    const SaveVerdict verdict = ReadSaveAnswer(c.answer, c.draft);
    EXPECT_EQ(verdict.outcome, c.want);
    // The reason is compared for the successful cases too, where it must be empty.
    EXPECT_EQ(U(verdict.reason), c.want_reason);
  }
}

TEST(ErrorBoxMessage, IsTheMessageWithoutTagsCutToTwoHundredCharacters) {
  // The database error quotes the post's content, markup and all: the
  // message runs up to the link back, and is cut after 200 characters.
  EXPECT_EQ(U(ErrorBoxMessage(T(EmlogFixture("save-empty-postdate-response.html")))),
            "SQL语句执行错误: INSERT INTO emlog_blog "
            "(title,alias,content,excerpt,author,sortid,date,top ,sortop "
            ",allow_remark,hide,checked,password) VALUES ('空日期测试','','empty "
            "postdate','','1','3','','n','n','y','n','y'");
  struct Case {
    std::string name, page, want;
  };
  // 150 pairs make 300 characters, and the cut after 200 leaves the 100 pairs built below. Those
  // are 700 bytes in UTF-8, so a cut that counted bytes, or counted the emoji twice, would give a
  // shorter text.
  std::string long_message;
  for (int i = 0; i < 150; ++i) long_message += "错😀";
  std::string want_long;
  for (int i = 0; i < 100; ++i) want_long += "错😀";
  // In the case with line breaks the inner closing p tags do not end the message. Taking the tags
  // out leaves "\r\n\t" between the two characters and "\n" before the quote, and each of these
  // runs becomes one space. A page without the error box and a box with an empty message both give
  // an empty text.
  for (const Case& c : std::initializer_list<Case>{
           {"four-byte characters count once",
            "<div class=\"main\">\n<p>" + long_message + "</p><p><a href=\"x\">back</a></p></div>",
            want_long},
           {"white space trimmed", "<div class=\"main\">\n<p> \t　出错了　\r\n</p></div>",
            "出错了"},
           {"no link back", "<div class=\"main\"><p><b>坏</b>了</p>\n</div>", "坏了"},
           // A database error quoting a content of several lines stays one
           // line of the log.
           {"line breaks inside",
            "<div class=\"main\">\n<p>VALUES ('<p>一</p>\r\n\t<p>二</p>\n')</p></div>",
            "VALUES ('一 二 ')"},
           {"no error box", "<html><body><p>hello</p></body></html>", ""},
           {"empty message", "<div class=\"main\"><p></p><p><a href=\"x\">back</a></p></div>", ""},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U(ErrorBoxMessage(T(c.page))), c.want);
  }
}

// Line break tags turn into a space in each of the three spellings, so that words on two lines do
// not run together; other tags vanish without a trace, as in "a<b>b</b>", which gives "ab". A "<"
// that no ">" follows is plain text and stays.
TEST(WithoutTags, TakesTagsOutAndKeepsLineBreaksApart) {
  struct Case {
    std::string text, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a<b>b</b><br />c", "ab c"},
           {"一<BR>二<br/>三", "一 二 三"},
           {"<broken", "<broken"},
           {"x < y", "x < y"},
           {"<p>中文</p>", "中文"},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(U(WithoutTags(T(c.text))), c.want);
  }
}

// A whole run counts as one break: "\r\n\t" gives one space, not three. Nothing is trimmed here,
// so a text of line breaks alone leaves a single space; the trimming seen in ErrorBoxMessage is a
// separate step.
TEST(OneLine, TurnsEachRunOfLineBreaksAndTabsIntoOneSpace) {
  struct Case {
    std::string text, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a\r\n\tb\nc", "a b c"},
           {"中\r\n文", "中 文"},
           {"no breaks", "no breaks"},
           {"\r\n", " "},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(U(OneLine(T(c.text))), c.want);
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
