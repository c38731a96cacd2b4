// The rule set remembered in user.ini by the real window: saved when a scrape
// starts and when the window closes, restored at the next start after the
// defaults.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <fstream>

#include "app/qt_text.h"
#include "scrape/rule_table.h"
#include "support/read_file.h"
#include "text/codecs.h"
#include "ui/defaults.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using text::Utf8ToText;

class RulesWindow : public ::testing::Test {
 protected:
  void TearDown() override { program_.reset(); }

  // A program with the real rule set and account file, whose start button
  // only counts.
  void Open() {
    program_.reset();
    CoreActions actions = DefaultCoreActions();
    actions.attach_skin = nullptr;
    actions.start_scrape = [this](scrape::ScrapeContext&) {
      ++starts_;
      return true;
    };
    program_ = std::make_unique<Program>(dir_.path(), std::move(actions));
    program_->Open();
  }
  ui::Window& core() { return program_->core_window(); }
  QLineEdit* Field(std::string_view name) { return program_->window().Field(name); }

  TempDir dir_;
  int starts_ = 0;
  std::unique_ptr<Program> program_;
};

// What a user leaves in the fields: GBK and four-byte characters typed as
// UTF-8, "=" and "[" in values, blanks and quotes at the ends.
const std::pair<std::string_view, const char*> kTyped[] = {
    {ui::kFieldTarget, "http://news.test/列表.html?p=[1]"},
    {ui::kFieldPageCount, "3"},
    {ui::kFieldLinkPrefix, " http://news.test"},
    {ui::kFieldContentBefore, "<div id=\"正文\">"},
    {ui::kFieldContentAfter, "'</div>'"},
    {ui::kFieldImagePath, "[图片]="},
    {ui::kFieldImageReplacement, ""},
    {ui::kFieldTitleBefore, "<h1>😀"},
    {ui::kFieldTitleAfter, "%20</h1> "},
    {ui::kFieldThreadCount, "9"},
};

TEST_F(RulesWindow, ClosingSavesAndTheNextStartRestoresEveryFieldByteForByte) {
  Open();
  for (const auto& [name, typed] : kTyped) Field(name)->setText(QString::fromUtf8(typed));
  program_->window().CheckBox(ui::kCheckSkipPosted)->setChecked(true);
  const std::string rule = Utf8ToText("<a href=\"(/新闻/\\d+\\.html)\">\r\n=[第二行]\n") +
                           std::string("\x81\x30\x81\x30\x7F", 5);
  program_->link_rule().Set(rule);
  program_->window().close();

  Open();
  for (const auto& [name, typed] : kTyped) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(Field(name)->text(), QString::fromUtf8(typed));
    EXPECT_EQ(core().FieldText(name), Utf8ToText(typed));
  }
  EXPECT_TRUE(core().IsChecked(ui::kCheckSkipPosted));
  EXPECT_FALSE(core().IsChecked(ui::kCheckNewArticlesOnly));
  EXPECT_FALSE(core().IsChecked(ui::kCheckDrafts));
  EXPECT_EQ(program_->link_rule().Get(), rule);
}

TEST_F(RulesWindow, TheImageUploadBoxIsRememberedOnOrOff) {
  Open();
  EXPECT_FALSE(core().IsChecked(ui::kCheckUploadImages));  // off by default
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    program_->window().CheckBox(ui::kCheckUploadImages)->setChecked(ticked);
    program_->window().close();
    Open();
    EXPECT_EQ(program_->window().CheckBox(ui::kCheckUploadImages)->isChecked(), ticked);
    EXPECT_EQ(core().IsChecked(ui::kCheckUploadImages), ticked);
  }
}

TEST_F(RulesWindow, StartingAScrapeSavesTheRulesItUses) {
  Open();
  Field(ui::kFieldPageCount)->setText("4");
  program_->window().Button("按钮_开始任务")->click();
  EXPECT_EQ(starts_, 1);
  program_.reset();  // no close event: only the start saved

  Open();
  EXPECT_EQ(core().FieldText(ui::kFieldPageCount), "4");
}

TEST_F(RulesWindow, DamagedSectionLeavesTheDefaultsAndTheAccountStays) {
  std::ofstream(dir_.path() / "user.ini", std::ios::binary)
      << "[" + Utf8ToText("账号") + "]\r\n" + Utf8ToText("密码") +
             "=a--------====http://b.test\r\n[" + Utf8ToText("规则") + "]\r\n" +
             Utf8ToText("编辑框_页数") + "=%x\r\n\x01garbage\r\n";
  Open();
  for (const auto& [name, fallback] : ui::kFieldDefaults) {
    if (name == ui::kFieldAccount || name == ui::kFieldSite || name == ui::kFieldPassword) continue;
    EXPECT_EQ(Field(name)->text(), QString::fromUtf8(fallback.data(), fallback.size())) << name;
  }
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (rule.text == nullptr || rule.form_name.empty()) continue;
    const QString fallback =
        QString::fromUtf8(rule.default_value.data(), rule.default_value.size());
    if (rule.kind == scrape::RuleKind::kLines) {
      // A several-lines rule's box on its extra page.
      ASSERT_NE(program_->window().TextBox(rule.form_name), nullptr) << rule.form_name;
      EXPECT_EQ(program_->window().TextBox(rule.form_name)->toPlainText(), fallback)
          << rule.form_name;
      continue;
    }
    if (rule.kind == scrape::RuleKind::kChoice) {
      // A choice rule's box on its extra page shows its default caption.
      ASSERT_NE(program_->window().Choice(rule.form_name), nullptr) << rule.form_name;
      EXPECT_EQ(program_->window().Choice(rule.form_name)->currentText(), fallback)
          << rule.form_name;
      continue;
    }
    ASSERT_NE(Field(rule.form_name), nullptr) << rule.form_name;
    EXPECT_EQ(Field(rule.form_name)->text(), fallback) << rule.form_name;
  }
  EXPECT_EQ(core().FieldText(ui::kFieldSite), "http://b.test");
  EXPECT_EQ(program_->link_rule().Get(), "");
}

}  // namespace
}  // namespace ferrowick::app::testing
