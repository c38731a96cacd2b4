// The blog kind 博客类型 in the real window: its place clear of every other
// control, its items and default, and an emlog pro login from the window
// that saves the kind with the account and the API key in the Secret Service.
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <string>

#include "account/account_file.h"
#include "account/saved_password.h"
#include "publish/pro_fixture_blog.h"
#include "support/read_file.h"
#include "text/codecs.h"
#include "ui/blog_kind.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using BlogKindWindow = ProgramTest;

QRect InWindow(QWidget* control, QWidget& window) {
  return QRect(control->mapTo(&window, QPoint(0, 0)), control->size());
}

TEST_F(BlogKindWindow, TheChoiceSitsBesideTheSiteFieldAndOverlapsNothing) {
  QComboBox* kind = window().findChild<QComboBox*>(QString::fromUtf8("组合框_博客类型"));
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->parentWidget()->objectName(), QString::fromUtf8("分组框_登录"));
  EXPECT_EQ(kind->geometry(), QRect(226, 20, 84, 24));
  ASSERT_EQ(kind->count(), 2);
  EXPECT_EQ(kind->itemText(0), QString::fromUtf8("emlog 6"));
  EXPECT_EQ(kind->itemText(1), QString::fromUtf8("emlog pro"));
  // Each item's tooltip says how the program speaks to that kind.
  EXPECT_EQ(kind->itemData(0, Qt::ToolTipRole).toString(),
            QString::fromUtf8("emlog 6（后台表单）"));
  EXPECT_EQ(kind->itemData(1, Qt::ToolTipRole).toString(),
            QString::fromUtf8("emlog pro（REST API）"));
  EXPECT_EQ(kind->toolTip(), QString::fromUtf8("博客类型"));
  EXPECT_EQ(kind->currentIndex(), 0);
  EXPECT_EQ(program().core_window().ChoiceIndex(ui::kChoiceBlogKind), 0);

  // Every other control of the window with a form name (Qt's own inner parts
  // and the dialog's window left out), shown or not (the status label
  // starts hidden), is clear of it, apart from the group box that holds it.
  window().findChild<QLabel*>(QString::fromUtf8("标签_状态"))->show();
  const QRect place = InWindow(kind, window());
  int checked = 0;
  for (QWidget* control : window().findChildren<QWidget*>()) {
    if (control == kind || control->objectName().isEmpty() || control->isAncestorOf(kind) ||
        kind->isAncestorOf(control) || control->window() != &window() ||
        control->objectName().startsWith("qt_")) {
      continue;
    }
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_FALSE(place.intersects(InWindow(control, window())));
    ++checked;
  }
  EXPECT_GT(checked, 30);

  kind->setCurrentIndex(1);
  EXPECT_EQ(program().core_window().ChoiceIndex(ui::kChoiceBlogKind), 1);
  program().core_window().SetChoiceIndex(ui::kChoiceBlogKind, 0);
  EXPECT_EQ(kind->currentIndex(), 0);
  program().core_window().SetChoiceIndex(ui::kChoiceBlogKind, 5);  // no such item
  EXPECT_EQ(kind->currentIndex(), 0);
  EXPECT_EQ(program().core_window().ChoiceIndex("no such box"), -1);
}

// Every item reads whole in the box, in the plain look and in the skin the
// program attaches: its text fits the box's text field (less the pixel the
// styles leave each side) in the box's font.
TEST_F(BlogKindWindow, EveryItemFitsTheBoxInItsFont) {
  for (const bool skin : {false, true}) {
    SCOPED_TRACE(skin ? "skin" : "plain");
    if (skin) Start(DefaultCoreActions());
    QCoreApplication::processEvents();
    QComboBox* kind = window().findChild<QComboBox*>(QString::fromUtf8("组合框_博客类型"));
    ASSERT_NE(kind, nullptr);
    const QFontMetrics metrics(kind->font());
    for (int item = 0; item < kind->count(); ++item) {
      SCOPED_TRACE(kind->itemText(item).toStdString());
      kind->setCurrentIndex(item);
      QStyleOptionComboBox option;
      option.initFrom(kind);
      option.currentText = kind->currentText();
      const QRect field = kind->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                        QStyle::SC_ComboBoxEditField, kind);
      EXPECT_LE(metrics.horizontalAdvance(kind->itemText(item)), field.width() - 2);
    }
  }
}

TEST_F(BlogKindWindow, AProLoginFillsTheCategoriesAndSavesTheKindAndTheKeyApart) {
  if (!account::StoreSavedPassword("emlog6-password")) GTEST_SKIP() << "no Secret Service";
  using publish::testing::ProAnswer;
  publish::testing::ProFixtureBlog blog(
      {ProAnswer("01-sort_list-ok"), ProAnswer("47-draft_list")});
  Start(DefaultCoreActions());
  QComboBox* kind = window().findChild<QComboBox*>(QString::fromUtf8("组合框_博客类型"));
  kind->setCurrentIndex(1);
  window().Field(ui::kFieldSite)->setText(QString::fromStdString(blog.SiteAddress()));
  window().Field(ui::kFieldAccount)->setText("");
  window().Field(ui::kFieldPassword)->setText(publish::testing::kProKey);
  window().Button("按钮_登录")->click();
  ServeUntil([&] { return window().Log()->toPlainText().contains(QString::fromUtf8("登录成功")); });

  EXPECT_EQ(window().Categories()->count(), 3);
  EXPECT_EQ(window().Categories()->itemText(2), "3");
  EXPECT_EQ(window().StatusLabel()->text(), QString::fromUtf8("登录成功"));
  const std::string file = ferrowick::testing::ReadFile(dir_.path() / "user.ini");
  const std::string section = text::Utf8ToText("[账号]");
  EXPECT_EQ(file, section + "\r\n" + text::Utf8ToText("密码") + "=----====" + blog.SiteAddress() +
                      "\r\n" + text::Utf8ToText("博客类型") + "=emlog-pro\r\n");
  EXPECT_EQ(file.find(publish::testing::kProKey), std::string::npos);
  EXPECT_EQ(account::LoadSavedApiKey(), publish::testing::kProKey);
  EXPECT_EQ(account::LoadSavedPassword(), "emlog6-password");  // the other kind's stays

  // The next start shows the kind and the key as saved.
  Start(DefaultCoreActions());
  kind = window().findChild<QComboBox*>(QString::fromUtf8("组合框_博客类型"));
  EXPECT_EQ(kind->currentIndex(), 1);
  EXPECT_EQ(window().Field(ui::kFieldPassword)->text(), publish::testing::kProKey);

  // Back to emlog 6: the kind is written again, and that kind's password shows.
  kind->setCurrentIndex(0);
  program().core_window().SetFieldText(ui::kFieldPassword, "emlog6-password");
  account::SaveAccount(program().core_window(), dir_.path());
  Start(DefaultCoreActions());
  EXPECT_EQ(window().findChild<QComboBox*>(QString::fromUtf8("组合框_博客类型"))->currentIndex(), 0);
  EXPECT_EQ(window().Field(ui::kFieldPassword)->text(), "emlog6-password");
  EXPECT_EQ(account::LoadSavedApiKey(), publish::testing::kProKey);
  ASSERT_TRUE(account::StoreSavedApiKey(""));
  ASSERT_TRUE(account::StoreSavedPassword(""));
}

}  // namespace
}  // namespace ferrowick::app::testing
