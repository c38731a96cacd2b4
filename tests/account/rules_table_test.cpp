// The rules table as user.ini and the window see it: every key of a saved
// rule set loads into one Rules value and is written back byte for byte, the
// defaults are the window's, and the table names the window's controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "account/rule_file.h"
#include "account/rule_form.h"
#include "account/rule_share.h"
#include "account/saved_password.h"
#include "scrape/rule_table.h"
#include "support/memory_window.h"
#include "support/read_file.h"
#include "support/temp_dir.h"
#include "text/codecs.h"
#include "ui/window.h"

namespace ferrowick::account {
namespace {

using scrape::Rules;
using testing::MemoryWindow;
using testing::ReadFile;
using testing::TempDir;
using text::Text;
using text::Utf8ToText;

const std::filesystem::path kFixture = FERROWICK_RULES_FIXTURE;

// What the fixture holds, key by key.
Rules FixtureRules() {
  Rules rules;
  rules.target = "http://news.test/list.html?a=1&b=[2]";
  rules.page_count = "7";
  rules.link_prefix = " http://news.test ";
  rules.content_before = Utf8ToText("<div class=\"正文\">");
  rules.content_after = "\"</div>\"";
  rules.image_path = "[img]=";
  rules.image_replacement = "";
  rules.title_before = Utf8ToText("<h1>😀标题：");
  rules.title_after = "%</h1>%";
  rules.thread_count = "12";
  rules.new_articles_only = true;
  rules.skip_posted = false;
  rules.drafts = true;
  rules.upload_images = true;
  rules.title_by = Utf8ToText("选择器");
  rules.title_selector = "h1.t";
  rules.content_by = Utf8ToText("标记");
  rules.content_selector = "div#c > p:not(.ad)";
  rules.link_selector = "ul a[href$=html]";
  rules.remove_selector = "script, .share";
  rules.image_attributes = "data-original, data-src";
  rules.min_length = "200";
  rules.must_contain = Utf8ToText("新闻\n快讯");
  rules.must_not_contain = Utf8ToText("广告\r\n 招租");
  rules.replacements = Utf8ToText("示例新闻网\t本站\nre:第(\\d+)篇\t第$1期");
  rules.posting_gap = "5";
  rules.posting_limit = "3";
  rules.retries = "2";
  rules.delay_ms = "250";
  rules.proxy = "socks5h://proxy.test:1080";
  rules.user_agent = Utf8ToText("Ferrowick/1.0 (新闻)");
  rules.cookie = "sid=abc; lang=zh";
  rules.ca_file = Utf8ToText("/etc/ssl/certs/公司.pem");
  rules.link_rule = Utf8ToText("<a href=\"(/新闻/[^\"]+)\">\r\n# 第二行=[x]");
  return rules;
}

class RulesTable : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return dir_.path() / "user.ini"; }
  void CopyFixture() { std::filesystem::copy_file(kFixture, File()); }
  TempDir dir_;
};

TEST_F(RulesTable, ASavedRuleSetLoadsWholeAndIsWrittenBackByteForByte) {
  CopyFixture();
  const Rules rules = ReadRules(dir_.path());
  EXPECT_EQ(rules, FixtureRules());
  EXPECT_EQ(SavedCategory(dir_.path()), "3");

  ASSERT_TRUE(WriteRules(dir_.path(), rules, Text("3")));
  EXPECT_EQ(ReadFile(File()), ReadFile(kFixture));

  // Through the window, as the program loads at start and saves at 开始采集
  // and at close: nothing selected in 组合框1 keeps the saved category.
  MemoryWindow window;
  const Text link_rule = LoadRules(window, dir_.path());
  EXPECT_EQ(ReadRulesFrom(window, link_rule), FixtureRules());
  ASSERT_TRUE(SaveRules(window, dir_.path(), link_rule));
  EXPECT_EQ(ReadFile(File()), ReadFile(kFixture));
}

TEST_F(RulesTable, AFreshFileIsTheSectionInTheTablesOrder) {
  ASSERT_TRUE(WriteRules(dir_.path(), FixtureRules(), Text("3")));
  const std::string fixture = ReadFile(kFixture);
  EXPECT_EQ(ReadFile(File()), fixture.substr(fixture.find("[" + Utf8ToText("规则") + "]")));
}

TEST(RulesDefaults, TheWindowsDefaultsRowByRow) {
  const Rules rules;
  const struct {
    Text Rules::*member;
    std::string_view value;
  } texts[] = {
      {&Rules::target, "http://127.0.0.1:18631/news/list.html"},
      {&Rules::page_count, "1"},
      {&Rules::link_prefix, "http://127.0.0.1:18631"},
      {&Rules::content_before, "<div class=\"article-content\">"},
      {&Rules::content_after, "</div>"},
      {&Rules::image_path, "<img src=\"/uploads"},
      {&Rules::image_replacement, "<img src=\"http://127.0.0.1:18631/uploads"},
      {&Rules::title_before, "<h1 class=\"article-title\">"},
      {&Rules::title_after, "</h1>"},
      {&Rules::thread_count, "5"},
      {&Rules::retries, "0"},
      {&Rules::delay_ms, "0"},
      {&Rules::proxy, ""},
      {&Rules::user_agent, ""},
      {&Rules::cookie, ""},
      {&Rules::ca_file, ""},
      {&Rules::link_rule, ""},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(std::string(scrape::RuleOf(c.member).key));
    EXPECT_EQ(rules.*c.member, c.value);
  }
  EXPECT_EQ(rules.PageCount(), 1);
  EXPECT_EQ(rules.ThreadCount(), 5);
  EXPECT_FALSE(rules.new_articles_only);
  EXPECT_FALSE(rules.skip_posted);
  EXPECT_FALSE(rules.drafts);
  EXPECT_FALSE(rules.upload_images);

  // A window shows them, and reads back the same value.
  MemoryWindow window;
  EXPECT_EQ(ReadRulesFrom(window), rules);
}

TEST(RulesDefaults, AMissingSectionLoadsTheDefaults) {
  TempDir dir;
  EXPECT_EQ(ReadRules(dir.path()), Rules());
}

TEST(RulesTableRows, EachControlIsNamedAsTheWindowNamesItAndKeyedAsBefore) {
  const struct {
    std::string_view form_name;
    Text Rules::*text;
    bool Rules::*box;
  } controls[] = {
      {ui::kFieldTarget, &Rules::target, nullptr},
      {ui::kFieldPageCount, &Rules::page_count, nullptr},
      {ui::kFieldLinkPrefix, &Rules::link_prefix, nullptr},
      {ui::kFieldContentBefore, &Rules::content_before, nullptr},
      {ui::kFieldContentAfter, &Rules::content_after, nullptr},
      {ui::kFieldImagePath, &Rules::image_path, nullptr},
      {ui::kFieldImageReplacement, &Rules::image_replacement, nullptr},
      {ui::kFieldTitleBefore, &Rules::title_before, nullptr},
      {ui::kFieldTitleAfter, &Rules::title_after, nullptr},
      {ui::kFieldThreadCount, &Rules::thread_count, nullptr},
      {ui::kCheckNewArticlesOnly, nullptr, &Rules::new_articles_only},
      {ui::kCheckSkipPosted, nullptr, &Rules::skip_posted},
      {ui::kCheckDrafts, nullptr, &Rules::drafts},
      {ui::kCheckUploadImages, nullptr, &Rules::upload_images},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(std::string(c.form_name));
    const scrape::RuleField& rule = c.text ? scrape::RuleOf(c.text) : scrape::RuleOf(c.box);
    EXPECT_EQ(rule.form_name, c.form_name);
    EXPECT_EQ(rule.key, c.form_name);  // user.ini keys are the controls' form names
  }
  EXPECT_EQ(scrape::RuleOf(&Rules::link_rule).key, "列表正则");
  EXPECT_EQ(scrape::RuleOf(&Rules::link_rule).form_name, "");
}

}  // namespace
}  // namespace ferrowick::account

namespace ferrowick::account {
namespace {

// The proxy's password goes to the Secret Service and never into user.ini;
// reading the rule set puts it back behind the user.
TEST(ProxyPassword, KeptInTheSecretServiceNotInTheFile) {
  TempDir dir;
  Rules rules;
  rules.proxy = "socks5://reader:s3cr%40t-pw@127.0.0.1:1080";
  ASSERT_TRUE(WriteRules(dir.path(), rules, std::nullopt));
  const std::string file = ReadFile(dir.path() / "user.ini");
  EXPECT_EQ(file.find("s3cr"), std::string::npos);
  EXPECT_NE(file.find("socks5://reader@127.0.0.1:1080"), std::string::npos);
  EXPECT_EQ(LoadSavedProxyPassword("socks5://reader@127.0.0.1:1080"), Text("s3cr%40t-pw"));
  // Another proxy's password is an item of its own.
  EXPECT_EQ(LoadSavedProxyPassword("socks5://reader@127.0.0.1:1081"), std::nullopt);
  EXPECT_EQ(ReadRules(dir.path()).proxy, rules.proxy);

  // A proxy without a user asks the service nothing and writes as it is.
  Rules plain;
  plain.proxy = "http://127.0.0.1:3128";
  ASSERT_TRUE(WriteRules(dir.path(), plain, std::nullopt));
  EXPECT_EQ(ReadRules(dir.path()).proxy, plain.proxy);
  EXPECT_TRUE(StoreSavedProxyPassword("socks5://reader@127.0.0.1:1080", Text()));
  EXPECT_EQ(LoadSavedProxyPassword("socks5://reader@127.0.0.1:1080"), std::nullopt);
}

}  // namespace
}  // namespace ferrowick::account

namespace ferrowick::account {
namespace {

// The window never shows the proxy's password back; a run started from the
// window gets it from the Secret Service.
TEST(ProxyPassword, NeverShownInTheWindowYetInTheRunsRules) {
  TempDir dir;
  Rules rules;
  rules.proxy = "http://reader:hidden-pw@127.0.0.1:3128";
  ASSERT_TRUE(WriteRules(dir.path(), rules, std::nullopt));
  MemoryWindow window;
  const Text link_rule = LoadRules(window, dir.path());
  const std::string_view field = scrape::RuleOf(&Rules::proxy).form_name;
  EXPECT_EQ(window.FieldText(field), "http://reader@127.0.0.1:3128");
  scrape::SharedText shared;
  EXPECT_EQ(WindowRules(window, shared)().proxy, rules.proxy);
  // Saved again from the window: still no password in the file, still kept.
  ASSERT_TRUE(SaveRules(window, dir.path(), link_rule));
  EXPECT_EQ(ReadFile(dir.path() / "user.ini").find("hidden-pw"), std::string::npos);
  EXPECT_EQ(ReadRules(dir.path()).proxy, rules.proxy);
  EXPECT_TRUE(StoreSavedProxyPassword("http://reader@127.0.0.1:3128", Text()));
}

}  // namespace
}  // namespace ferrowick::account

namespace ferrowick::account {
namespace {

// A shared rule file carries the proxy's address and user, never its
// password, and no 采集Cookie.
TEST(ProxyPassword, NeverInASharedRuleFile) {
  Rules rules;
  rules.proxy = "socks5h://reader:share-pw@127.0.0.1:1080";
  rules.cookie = "sid=share-cookie";
  const std::string file = RuleShareText(rules);
  EXPECT_EQ(file.find("share-pw"), std::string::npos);
  EXPECT_EQ(file.find("share-cookie"), std::string::npos);
  EXPECT_NE(file.find("socks5h://reader@127.0.0.1:1080"), std::string::npos);
}

}  // namespace
}  // namespace ferrowick::account
