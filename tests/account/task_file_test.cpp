// The tasks of a run directory in user.ini: the first task is [规则] and
// [账号] as before, the others sections of their own that make, copy, rename
// and remove leave the rest of the file as it was; a rule file carries every
// row of the rules table there and back; each task's blog has its own secret.
#include <gtest/gtest.h>

#include <fstream>

#include "account/account_file.h"
#include "account/profile_file.h"
#include "account/rule_file.h"
#include "account/rule_share.h"
#include "account/saved_password.h"
#include "account/task_file.h"
#include "scrape/rule_table.h"
#include "support/temp_dir.h"
#include "text/codecs.h"

namespace ferrowick::account {
namespace {

using testing::TempDir;
using text::Text;
using text::Utf8ToText;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Rules with every row of the table away from its default.
scrape::Rules Changed() {
  scrape::Rules rules;
  int n = 0;
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    ++n;
    if (rule.box != nullptr) {
      rules.*rule.box = rule.default_value != "1";
    } else if (rule.kind == scrape::RuleKind::kNumber) {
      rules.*rule.text = Text(std::to_string(n + 1));
    } else if (rule.kind == scrape::RuleKind::kChoice) {
      rules.*rule.text = Utf8ToText(rule.choices.back());
    } else {
      rules.*rule.text = Utf8ToText(" 规则" + std::to_string(n) + " =%\r\n二行 ");
    }
  }
  return rules;
}

TEST(TaskFile, MakeCopyRenameRemoveLeaveTheFirstTaskAsItWas) {
  TempDir dir;
  ASSERT_TRUE(WriteRules(dir.path(), Changed(), Text("4")));
  const std::string first_file = ReadAll(dir.path() / "user.ini");
  EXPECT_EQ(TaskNames(dir.path()), std::vector<Text>{Utf8ToText("默认任务")});

  const Text copy = Utf8ToText("副本");
  ASSERT_EQ(CheckNewTaskName(dir.path(), copy), "");
  ASSERT_TRUE(MakeTask(dir.path(), copy, Utf8ToText("默认任务")));
  ASSERT_TRUE(MakeTask(dir.path(), Text("New"), std::nullopt));
  EXPECT_EQ(TaskNames(dir.path()), (std::vector<Text>{Utf8ToText("默认任务"), copy, Text("New")}));
  EXPECT_NE(CheckNewTaskName(dir.path(), Text("new")), "");  // the file's names ignore case
  for (const char* bad : {"", " a", "a/b", "[a]", "a=b", "a\tb"}) {
    EXPECT_NE(CheckNewTaskName(dir.path(), Text(bad)), "") << bad;
  }

  Task read = ReadTask(dir.path(), copy);
  scrape::Rules expected = Changed();
  expected.task = copy;
  EXPECT_EQ(read.rules, expected);
  EXPECT_EQ(read.category, Text("4"));
  EXPECT_EQ(ReadTask(dir.path(), Text("New")).rules.target, scrape::Rules().target);
  EXPECT_EQ(ReadTask(dir.path(), Utf8ToText("默认任务")).rules.task, Text());

  ASSERT_TRUE(WriteTaskBlog(
      dir.path(), copy, {.kind = ui::BlogKind::kEmlogPro, .site = "http://b", .account = "me"}));
  ASSERT_TRUE(RenameTask(dir.path(), copy, Utf8ToText("改名")));
  read = ReadTask(dir.path(), Utf8ToText("改名"));
  EXPECT_EQ(read.blog.kind, ui::BlogKind::kEmlogPro);
  EXPECT_EQ(read.blog.site, "http://b");
  EXPECT_EQ(read.rules.target, expected.target);
  EXPECT_FALSE(RenameTask(dir.path(), Utf8ToText("默认任务"), Text("x")));
  EXPECT_FALSE(RemoveTask(dir.path(), Utf8ToText("默认任务")));
  ASSERT_TRUE(RemoveTask(dir.path(), Utf8ToText("改名")));
  ASSERT_TRUE(RemoveTask(dir.path(), Text("New")));
  EXPECT_EQ(ReadAll(dir.path() / "user.ini"), first_file);
}

TEST(RuleShare, EveryRowGoesThereAndBackAsUtf8) {
  const scrape::Rules rules = Changed();
  const std::string file = RuleShareText(rules);
  EXPECT_TRUE(file.starts_with("ferrowick-rules 1\n"));
  EXPECT_TRUE(text::IsValidUtf8(file));
  std::size_t lines = 0;
  for (char c : file) lines += c == '\n' ? 1 : 0;
  std::size_t shared = 0;
  for (const scrape::RuleField& rule : scrape::kRuleTable) shared += IsSecretRule(rule) ? 0 : 1;
  EXPECT_EQ(lines, shared + 1);
  const RuleShareRead read = ReadRuleShareText(file, scrape::Rules());
  EXPECT_EQ(read.version, 1);
  EXPECT_TRUE(read.skipped.empty());
  scrape::Rules expected = rules;
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (IsSecretRule(rule)) {
      if (rule.box != nullptr)
        expected.*rule.box = scrape::Rules().*rule.box;
      else
        expected.*rule.text = scrape::Rules().*rule.text;
    }
  }
  EXPECT_EQ(read.rules, expected);
}

TEST(RuleShare, SecretsOfRowsAreNeverShared) {
  EXPECT_TRUE(IsSecretRule({.key = "编辑框_Cookie", .flag = "cookie"}));
  EXPECT_TRUE(IsSecretRule({.key = "编辑框_代理密码", .flag = "proxy-password"}));
  EXPECT_FALSE(IsSecretRule(scrape::RuleOf(&scrape::Rules::target)));
}

TEST(TaskSecrets, EachBlogHasItsOwnItemBesideTheFirstTasks) {
  ASSERT_TRUE(StoreSavedPassword(Text("first")));
  ASSERT_TRUE(StoreBlogSecret(ui::BlogKind::kEmlog6, "http://a", "me", Text("a-pass")));
  ASSERT_TRUE(StoreBlogSecret(ui::BlogKind::kEmlog6, "http://b", "me", Text("b-pass")));
  ASSERT_TRUE(StoreBlogSecret(ui::BlogKind::kEmlogPro, "http://a", "me", Text("a-key")));
  EXPECT_EQ(LoadBlogSecret(ui::BlogKind::kEmlog6, "http://a", "me"), Text("a-pass"));
  EXPECT_EQ(LoadBlogSecret(ui::BlogKind::kEmlog6, "http://b", "me"), Text("b-pass"));
  EXPECT_EQ(LoadBlogSecret(ui::BlogKind::kEmlogPro, "http://a", "me"), Text("a-key"));
  EXPECT_EQ(LoadSavedPassword(), Text("first"));
  ASSERT_TRUE(StoreBlogSecret(ui::BlogKind::kEmlog6, "http://a", "me", Text()));
  EXPECT_EQ(LoadBlogSecret(ui::BlogKind::kEmlog6, "http://a", "me"), std::nullopt);
  EXPECT_EQ(LoadSavedPassword(), Text("first"));
  StoreSavedPassword(Text());
  StoreBlogSecret(ui::BlogKind::kEmlog6, "http://b", "me", Text());
  StoreBlogSecret(ui::BlogKind::kEmlogPro, "http://a", "me", Text());
}

}  // namespace
}  // namespace ferrowick::account
