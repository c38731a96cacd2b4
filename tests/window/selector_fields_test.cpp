// The selector fields on the 选择器 page refuse a selector that does not
// compile: the field turns red while typed and the log says where it fails
// once the field is left; a good selector clears the red.
#include <QLineEdit>
#include <QTest>

#include <string>

#include "app/selector_fields.h"
#include "text/codecs.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

class SelectorFields : public ProgramTest {};

TEST_F(SelectorFields, MalformedSelectorTurnsRedAndIsLoggedWhereItFails) {
  QLineEdit* field = window().Field("编辑框_内容选择器");
  ASSERT_NE(field, nullptr);
  field->setFocus();
  QTest::keyClicks(field, "div >");
  EXPECT_TRUE(field->property(kRefusedProperty).toBool());
  EXPECT_FALSE(field->styleSheet().isEmpty());
  QTest::keyClick(field, Qt::Key_Return);
  QTest::keyClick(field, Qt::Key_Return);  // the same text is logged once
  QCoreApplication::processEvents();
  const std::string log = text::TextToUtf8(program().core_window().LogText());
  const std::string line = "内容选择器：第 6 个字符处有误：组合符后缺少选择器";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line));

  QTest::keyClicks(field, " p");
  EXPECT_FALSE(field->property(kRefusedProperty).toBool());
  EXPECT_TRUE(field->styleSheet().isEmpty());
}

TEST_F(SelectorFields, XPathFieldIsCheckedToo) {
  QLineEdit* field = window().Field("编辑框_链接选择器");
  ASSERT_NE(field, nullptr);
  field->setText("//a[@href");
  EXPECT_TRUE(field->property(kRefusedProperty).toBool());
  field->setText("//ul/li/a");
  EXPECT_FALSE(field->property(kRefusedProperty).toBool());
}

}  // namespace
}  // namespace ferrowick::app::testing
