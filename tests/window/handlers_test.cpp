// Start-up, the window-created handler and the five button handlers of the
// real window: what each one dispatches, in which order, on which thread.
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <fstream>

#include "account/account_file.h"
#include "scrape/link_rule_file.h"
#include "app/skin_style.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using scrape::LinkRuleFromBytes;
using scrape::ReadLinkRuleFile;

QPushButton* ButtonOf(MainWindow& window, const char* name) { return window.Button(name); }

using Handlers = ProgramTest;

TEST_F(Handlers, CreatedHandlerRunsSkinDialogFolderAccountThenTakesTheSite) {
  EXPECT_EQ(calls_.Calls(), (std::vector<std::string>{"skin", "load " + dir_.path().string()}));
  EXPECT_EQ(
      std::filesystem::path(window().OpenFileDialog()->directory().absolutePath().toStdString()),
      std::filesystem::canonical(dir_.path()));
  EXPECT_EQ(program().session().Snapshot().site, "http://blog.test");
  EXPECT_EQ(program().link_rule().Get(), "");
  EXPECT_EQ(program().job_pool().State(), threads::PoolState::kClosed);
  EXPECT_FALSE(program().job_thread().IsRunning());
}

TEST_F(Handlers, StartAndStopCallTheJobControlOnTheWindowThread) {
  ButtonOf(window(), "按钮_开始任务")->click();
  ButtonOf(window(), "按钮_线程结束")->click();
  auto calls = calls_.Calls();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 2, calls.end()),
            (std::vector<std::string>{"start", "stop"}));
}

TEST_F(Handlers, LoginRunsOnItsOwnThreadWithTheSiteTypedBeforeIt) {
  // The operator types a new address: the login goes there, spaces and the
  // trailing "/" cut, and the field's text reaches the Account file.
  window().Field(ui::kFieldSite)->setText(" http://typed.test/ ");
  ButtonOf(window(), "按钮_登录")->click();
  ServeUntil([this] { return background_done_ == 1; });
  auto calls = calls_.Calls();
  ASSERT_EQ(calls.size(), 4u);
  std::vector<std::string> tail(calls.begin() + 2, calls.end());
  std::sort(tail.begin(), tail.end());  // the two run at the same time
  EXPECT_EQ(tail, (std::vector<std::string>{"login http://typed.test", "save  http://typed.test/ "}));
  EXPECT_EQ(program().session().Snapshot().site, "http://typed.test");
}

TEST_F(Handlers, PostingRunsOnItsOwnThread) {
  ButtonOf(window(), "按钮5")->click();
  ServeUntil([this] { return background_done_ == 1; });
  EXPECT_EQ(calls_.Calls().back(), "posting");
}

TEST_F(Handlers, FirstStartWithTheRealSkinAndAccountFileButNoFile) {
  CoreActions real;
  real.attach_skin = [](QWidget& window) { AttachWindowSkin(window); };
  real.load_account = [](ui::Window& window, const std::filesystem::path& run_directory) {
    account::LoadAccount(window, run_directory);
  };
  Start(real);
  EXPECT_EQ(window().Field(ui::kFieldAccount)->text(), "");
  EXPECT_EQ(window().Field(ui::kFieldPassword)->text(), "");
  EXPECT_EQ(window().Field(ui::kFieldSite)->text(), "");
  EXPECT_EQ(program().session().Snapshot().site, "");
  // The skin restyles the tab bar; the pages' controls keep their places.
  QWidget* results = window().Results();
  EXPECT_EQ(QRect(results->mapTo(window().Tabs(), QPoint(0, 0)), results->size()),
            QRect(4, 24, 588, 448));
}

TEST_F(Handlers, ExitRoutineForgetsTheSharedTextsAndLeavesThePoolClosed) {
  program().link_rule().Set("rule");
  program().session().SetCookies("a=1");
  program().session().SetToken("t");
  program().RunExitRoutine();
  EXPECT_EQ(program().link_rule().Get(), "");
  EXPECT_EQ(program().session().Snapshot().cookies, "");
  EXPECT_EQ(program().session().Snapshot().token, "");
  EXPECT_EQ(program().job_pool().State(), threads::PoolState::kClosed);
  EXPECT_FALSE(program().job_thread().IsRunning());
}

// Import: the real dialog, answered by the test once it is up.
class Import : public ProgramTest {
 protected:
  // Clicks the import button and, in the dialog, chooses `file` (or cancels
  // when it is empty).
  void ImportThroughDialog(const std::filesystem::path& file) {
    QFileDialog* dialog = window().OpenFileDialog();
    bool answered = false;
    QTimer::singleShot(0, [&] {
      answered = dialog->isVisible();
      if (file.empty()) {
        dialog->reject();
      } else {
        // As an operator would: the whole path typed into the name field.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(file.string()));
        static_cast<QDialog*>(dialog)->accept();  // runs the dialog's own accept
      }
    });
    window().Button("按钮3")->click();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(dialog->isVisible());
  }

  std::filesystem::path Write(const char* name, std::string_view bytes) {
    std::filesystem::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(Import, KeepsLineBreaksAndCancelKeepsTheEarlierRule) {
  std::filesystem::path rule = Write("rule.txt", "<a href=\"(.*?)\">\r\n");
  std::filesystem::path empty = Write("empty.txt", "");
  ImportThroughDialog(rule);
  EXPECT_EQ(program().link_rule().Get(), "<a href=\"(.*?)\">\r\n");
  ImportThroughDialog({});
  EXPECT_EQ(program().link_rule().Get(), "<a href=\"(.*?)\">\r\n");
  ImportThroughDialog(empty);
  EXPECT_EQ(program().link_rule().Get(), "");
}

TEST_F(Import, AUtf8FileBecomesText) {
  // 链接(.*?) in UTF-8 with the byte-order mark, and the GBK it becomes.
  ImportThroughDialog(Write("rule.txt", "\xEF\xBB\xBF\xE9\x93\xBE\xE6\x8E\xA5(.*?)"));
  EXPECT_EQ(program().link_rule().Get(), "\xC1\xB4\xBD\xD3(.*?)");
}

TEST(LinkRuleFile, BytesToRule) {
  struct Case {
    const char* name;
    std::string bytes, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"ASCII unchanged", "href=\"(.*?)\"\n", "href=\"(.*?)\"\n"},
           {"mark dropped from ASCII",
            "\xEF\xBB\xBF"
            "a(b)",
            "a(b)"},
           {"mark and UTF-8", "\xEF\xBB\xBF\xE9\x93\xBE", "\xC1\xB4"},
           {"UTF-8 without the mark", "x\xE9\x93\xBE\xE6\x8E\xA5y", "x\xC1\xB4\xBD\xD3y"},
           {"GBK is not UTF-8: unchanged", "x\xC1\xB4\xBD\xD3y", "x\xC1\xB4\xBD\xD3y"},
           {"overlong form is not UTF-8", "\xC0\xAF", "\xC0\xAF"},
           {"cut UTF-8 sequence is not UTF-8", "a\xE9\x93", "a\xE9\x93"},
           {"a character GBK lacks keeps its GB18030 form", "\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinkRuleFromBytes(c.bytes), c.want);
  }
}

TEST(LinkRuleFile, ReadsUpToTheFirstNulAndUnreadableGivesEmpty) {
  TempDir dir;
  std::filesystem::path path = dir.path() / "rule.bin";
  std::ofstream(path, std::ios::binary) << std::string("ab\r\n\0cd", 7);
  EXPECT_EQ(ReadLinkRuleFile(path), "ab\r\n");
  EXPECT_EQ(ReadLinkRuleFile(dir.path() / "missing.txt"), "");
  EXPECT_EQ(ReadLinkRuleFile(dir.path()), "");  // a folder
}

}  // namespace
}  // namespace ferrowick::app::testing
