#include "account/rule_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "account/account_file.h"
#include "account/profile_value.h"
#include "scrape/rule_table.h"
#include "support/memory_window.h"
#include "support/read_file.h"
#include "support/temp_dir.h"
#include "text/codecs.h"
#include "text/slicing.h"
#include "ui/defaults.h"

namespace ferrowick::account {
namespace {

using testing::MemoryWindow;
using testing::ReadFile;
using testing::TempDir;
using text::Utf8ToText;

// Every byte value from 1 to 255, the way a rule file could hold them.
std::string EveryByteButNul() {
  std::string bytes;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(ProfileValue, EveryByteButNulComesBackAndTheValueStaysOneLine) {
  const std::string cases[] = {
      "",
      " a=1\r\n[b]%",
      "\"quoted\"",
      "'single'",
      "  ",
      "\t",
      EveryByteButNul(),
      Utf8ToText("标题=《测试》[1]\n第二行 "),
      std::string("\x81\x30\x81\x30=\xD6\xD0", 8),  // a four-byte character, then GBK
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    const std::string encoded = EncodeProfileValue(bytes);
    // A raw line break would end the entry early, and the rest of the value would be read as
    // further lines.
    EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecodeProfileValue(encoded), bytes);
  }
  // The leading blank becomes %20, CR LF becomes %0D%0A and the percent sign itself %25. The
  // equals sign and brackets stay, since the first equals sign on the line is the one after the
  // key.
  EXPECT_EQ(EncodeProfileValue(" a=1\r\n[b]%"), "%20a=1%0D%0A[b]%25");
  // A blank inside the value needs no encoding; reading strips blanks at the ends alone.
  EXPECT_EQ(EncodeProfileValue(Utf8ToText("中 文")), Utf8ToText("中 文"));
}

// A percent sign must be followed by two hex digits: "%" has none, "%2" has one, and "zz" and "G0"
// are not hex. The nullopt keeps damage apart from a value that is really empty.
TEST(ProfileValue, AValueItCannotHaveWrittenIsDamaged) {
  for (const std::string value : {"%", "%2", "a%zz", "%G0"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(DecodeProfileValue(value), std::nullopt);
  }
}

class RuleFile : public ::testing::Test {
 protected:
  // The name must match the one SaveRules and LoadRules use inside the folder they are given.
  std::filesystem::path File() const { return dir_.path() / "user.ini"; }
  TempDir dir_;
};

// Rule texts the way a user leaves them: GBK and four-byte GB18030
// characters converted from UTF-8, "=" and "[" in values, blanks and quotes.
void FillRules(MemoryWindow& window) {
  window.SetFieldText(ui::kFieldTarget, "http://news.test/list.html?a=1&b=[2]");
  window.SetFieldText(ui::kFieldPageCount, "7");
  // Blanks at the ends would be lost in a plain profile read, as would the enclosing quotes of the
  // content-after value below.
  window.SetFieldText(ui::kFieldLinkPrefix, " http://news.test ");
  window.SetFieldText(ui::kFieldContentBefore, Utf8ToText("<div class=\"正文\">"));
  window.SetFieldText(ui::kFieldContentAfter, "\"</div>\"");
  window.SetFieldText(ui::kFieldImagePath, "[img]=");
  window.SetFieldText(ui::kFieldImageReplacement, "");
  window.SetFieldText(ui::kFieldTitleBefore, Utf8ToText("<h1>😀标题："));
  // A percent sign stored raw would make this value undecodable, as "</" is not a pair of hex
  // digits.
  window.SetFieldText(ui::kFieldTitleAfter, "%</h1>%");
  window.SetFieldText(ui::kFieldThreadCount, "12");
  window.SetChecked(ui::kCheckNewArticlesOnly, true);
  window.SetChecked(ui::kCheckSkipPosted, false);
  window.SetChecked(ui::kCheckDrafts, true);
}

TEST_F(RuleFile, EveryFieldOptionAndTheLinkRuleComeBackByteForByte) {
  MemoryWindow saved;
  FillRules(saved);
  const std::string rule = Utf8ToText("<a href=\"(/新闻/[^\"]+)\">\r\n# 第二行=[x]\n") +
                           std::string("\xA8\xA6\x7F\x01", 4);
  ASSERT_TRUE(SaveRules(saved, dir_.path(), rule));

  MemoryWindow restored;
  EXPECT_EQ(LoadRules(restored, dir_.path()), rule);
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (rule.text == nullptr || rule.form_name.empty()) continue;  // the boxes and the link rule
    const std::string_view field = rule.form_name;
    SCOPED_TRACE(std::string(field));
    EXPECT_EQ(restored.FieldText(field), saved.FieldText(field));
  }
  EXPECT_TRUE(restored.IsChecked(ui::kCheckNewArticlesOnly));
  EXPECT_FALSE(restored.IsChecked(ui::kCheckSkipPosted));
  EXPECT_TRUE(restored.IsChecked(ui::kCheckDrafts));
}

TEST_F(RuleFile, TheImageUploadBoxComesBackEitherWay) {
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    MemoryWindow saved;
    FillRules(saved);
    saved.SetChecked(ui::kCheckUploadImages, ticked);
    ASSERT_TRUE(SaveRules(saved, dir_.path(), "rule"));
    EXPECT_NE(ReadFile(File()).find(Utf8ToText("选择框_图片上传到博客") + (ticked ? "=1" : "=0") +
                                    "\r\n"),
              std::string::npos);

    MemoryWindow restored;
    // Starting from the opposite state makes the check below depend on LoadRules setting the box,
    // for "=0" as well as for "=1".
    restored.SetChecked(ui::kCheckUploadImages, !ticked);
    LoadRules(restored, dir_.path());
    EXPECT_EQ(restored.IsChecked(ui::kCheckUploadImages), ticked);
    // The other boxes are kept beside it.
    EXPECT_TRUE(restored.IsChecked(ui::kCheckNewArticlesOnly));
    EXPECT_TRUE(restored.IsChecked(ui::kCheckDrafts));
  }
  // A file from before the box was saved leaves it as it is (off at start).
  std::ofstream(File(), std::ios::binary | std::ios::trunc)
      << "[" + Utf8ToText("规则") + "]\r\n" + Utf8ToText("选择框_存为草稿") + "=1\r\n";
  MemoryWindow older;
  LoadRules(older, dir_.path());
  EXPECT_FALSE(older.IsChecked(ui::kCheckUploadImages));
  // This box comes from the same hand-written section, so it shows that the section was read and
  // the upload box was not left alone by a failed load.
  EXPECT_TRUE(older.IsChecked(ui::kCheckDrafts));
}

TEST_F(RuleFile, TheAccountAndOtherSectionsStayAndTheFileStaysLineBased) {
  const std::string before = "[other]\r\nkey=value\r\n[" + Utf8ToText("账号") + "]\r\n" +
                             Utf8ToText("密码") + "=admin--------====http://blog.test\r\n";
  std::ofstream(File(), std::ios::binary) << before;
  MemoryWindow window;
  FillRules(window);
  ASSERT_TRUE(SaveRules(window, dir_.path(), "a\r\nb"));
  ASSERT_TRUE(SaveRules(window, dir_.path(), "c\nd"));  // a second save replaces the values

  const std::string after = ReadFile(File());
  // The existing bytes must stay as an unchanged prefix, so the rules section is appended behind
  // them.
  EXPECT_EQ(after.substr(0, before.size()), before);
  // The first LF after the old content must sit directly behind the first CR, so the appended
  // lines use the file's CR LF.
  EXPECT_EQ(after.find('\n', before.size()) - 1, after.find('\r', before.size()));
  EXPECT_NE(after.find(Utf8ToText("列表正则") + "=c%0Ad\r\n"), std::string::npos);
  // The first save's value must be gone, not left beside the new one, because reading takes the
  // first of repeated keys.
  EXPECT_EQ(after.find("a%0D%0Ab"), std::string::npos);

  MemoryWindow account;
  // The account entry must still be readable after two rule saves: "admin" stands before the
  // dashes and the site after "====".
  LoadAccount(account, dir_.path());
  EXPECT_EQ(account.FieldText(ui::kFieldAccount), "admin");
  EXPECT_EQ(account.FieldText(ui::kFieldSite), "http://blog.test");
}

TEST_F(RuleFile, MissingOrDamagedSectionLeavesTheDefaults) {
  const std::string section = "[" + Utf8ToText("规则") + "]\r\n";
  const std::string target = Utf8ToText("编辑框_采集目标");
  const std::string box = Utf8ToText("选择框_只采集新文章");
  const std::string cases[] = {
      "",                                         // no file at all
      "[other]\r\na=1\r\n",                       // no section
      section,                                    // an empty section
      section + "garbage line\r\n\x01\x02\r\n[",  // lines that are no entries
      section + target + "=%4\r\n" + box + "=yes\r\n" + Utf8ToText("列表正则") + "=%Z1\r\n",
  };
  MemoryWindow defaults;
  for (const std::string& content : cases) {
    SCOPED_TRACE(content);
    std::filesystem::remove(File());
    if (!content.empty()) std::ofstream(File(), std::ios::binary) << content;
    MemoryWindow window;
    EXPECT_EQ(LoadRules(window, dir_.path()), "");
    for (const auto& [field, fallback] : ui::kFieldDefaults) {
      EXPECT_EQ(window.FieldText(field), defaults.FieldText(field)) << field;
    }
    for (const scrape::RuleField& rule : scrape::kRuleTable) {
      if (rule.text == nullptr || rule.form_name.empty()) continue;
      EXPECT_EQ(window.FieldText(rule.form_name), defaults.FieldText(rule.form_name))
          << rule.form_name;
    }
    EXPECT_FALSE(window.IsChecked(ui::kCheckNewArticlesOnly));
  }
}

// The log's messages without "[time] ", as UTF-8.
std::vector<std::string> LogMessages(MemoryWindow& window) {
  std::vector<std::string> messages;
  for (const text::Text& line : text::Split(window.LogText(), "\r\n")) {
    const std::string utf8 = text::TextToUtf8(line);
    const std::size_t end = utf8.find("] ");
    messages.push_back(end == std::string::npos ? utf8 : utf8.substr(end + 2));
  }
  return messages;
}

// Each saved value that cannot be read is named in the log with the file,
// the key and what is wrong; the rule keeps what the control held.
TEST_F(RuleFile, DamagedValuesAreNamedInTheLog) {
  const std::string section = "[" + Utf8ToText("规则") + "]\r\n";
  std::ofstream(File(), std::ios::binary) << section << Utf8ToText("编辑框_采集目标") << "=%4\r\n"
                                          << Utf8ToText("选择框_只采集新文章") << "=yes\r\n"
                                          << Utf8ToText("编辑框_页数") << "=3\r\n"
                                          << Utf8ToText("列表正则") << "=a%Z1\r\n";
  MemoryWindow window;
  MemoryWindow defaults;
  EXPECT_EQ(LoadRules(window, dir_.path()), "");
  EXPECT_EQ(window.FieldText(ui::kFieldTarget), defaults.FieldText(ui::kFieldTarget));
  EXPECT_EQ(window.FieldText(ui::kFieldPageCount), "3");
  const std::string head = "规则读取失败：" + File().string() + " [规则] ";
  EXPECT_EQ(LogMessages(window), (std::vector<std::string>{
                                     head + "编辑框_采集目标: “%” 后不是两位十六进制数字，保留原值",
                                     head + "选择框_只采集新文章: 不是 1 或 0，保留原值",
                                     head + "列表正则: “%” 后不是两位十六进制数字，保留原值",
                                 }));
  // Reading alone says nothing unless asked.
  std::vector<text::Text> problems;
  ReadRules(dir_.path(), {}, &problems);
  EXPECT_EQ(problems.size(), 3u);
}

TEST_F(RuleFile, AnUnwritableFolderIsAFailedSaveAndNothingElse) {
  MemoryWindow window;
  // Missing folders are not created; the caller learns of it through the false result.
  EXPECT_FALSE(SaveRules(window, dir_.path() / "missing" / "folder", "rule"));
}

}  // namespace
}  // namespace ferrowick::account
