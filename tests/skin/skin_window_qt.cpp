// The style-sheet skin on the real main window: attached, recoloured by the
// skin module's clamped shift, and seen in the window's own rendering.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QStringList>

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "skin/skin.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/skin_style.h"
#include "text/codecs.h"

namespace ferrowick::app {
namespace {

// Qt's warnings while the skin is parsed and drawn ("Could not parse
// stylesheet ..."), collected instead of printed.
QStringList* warnings = nullptr;
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg && warnings != nullptr) warnings->append(message);
}

class WindowSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    warnings_.clear();
    warnings = &warnings_;
    previous_ = qInstallMessageHandler(CollectWarnings);
    window_ = std::make_unique<MainWindow>();
  }
  void TearDown() override {
    skin::SetSkinLibraryLoader(nullptr);
    qInstallMessageHandler(previous_);
    warnings = nullptr;
  }
  // The window as it draws itself; saved as PNG when FERROWICK_SCREENSHOTS
  // names a folder.
  QImage Screenshot(const char* name) {
    QImage image = window_->grab().toImage();
    if (const char* dir = std::getenv("FERROWICK_SCREENSHOTS")) {
      image.save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    return image;
  }
  // A spot of bare window background, below the tab control.
  QColor Background(const QImage& image) { return image.pixelColor(600, 490); }

  QStringList warnings_;
  QtMessageHandler previous_ = nullptr;
  std::unique_ptr<MainWindow> window_;
};

TEST(ShiftSkinColours, TurnsHueAndScalesSaturation) {
  struct Case {
    const char* sheet;
    int hue, saturation;
    const char* want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a{color:#ff0000;}", 120, 0, "a{color:#00ff00;}"},
           {"a{color:#ff0000;}", -120, 0, "a{color:#0000ff;}"},
           {"a{color:#00ff00;}", 180, 0, "a{color:#ff00ff;}"},
           {"a{color:#ff0000;}", 0, -100, "a{color:#ffffff;}"},
           {"a{color:#ff8080;}", 0, 100, "a{color:#ff0101;}"},  // saturation doubled
           {"a{color:#808080;}", 90, 50, "a{color:#808080;}"},  // a grey has no hue
           {"a{color:#2F6FB0;}", 0, 0, "a{color:#2F6FB0;}"},    // as designed
           {"a{color:#abc; b:#1234567}", 120, 0, "a{color:#abc; b:#1234567}"},  // not #rrggbb
       }) {
    SCOPED_TRACE(::testing::Message() << c.sheet << " " << c.hue << " " << c.saturation);
    EXPECT_EQ(ShiftSkinColours(QString::fromUtf8(c.sheet), c.hue, c.saturation).toStdString(),
              c.want);
  }
}

TEST_F(WindowSkin, AttachedSkinDrawsTheWindowWithoutStyleSheetWarnings) {
  const QColor plain = Background(Screenshot("plain"));
  AttachWindowSkin(*window_);
  EXPECT_EQ(window_->styleSheet(), SkinStyleSheet());
  const QImage skinned = Screenshot("skinned");
  EXPECT_EQ(Background(skinned), QColor("#eaf1f8"));
  EXPECT_NE(plain, QColor("#eaf1f8"));
  EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join("\n").toStdString();
}

TEST_F(WindowSkin, ColourShiftReachesTheWindowClamped) {
  AttachWindowSkin(*window_);
  skin::AttachSkin(SkinStyleSheet().toStdString(), 200, -150);
  EXPECT_EQ(window_->styleSheet(), ShiftSkinColours(SkinStyleSheet(), 180, -100));
  EXPECT_EQ(Background(Screenshot("grey")), QColor("#f8f8f8"));  // #eaf1f8 without saturation

  skin::AdjustSkinColour(120, 0);
  const QColor want = QColor::fromString(ShiftSkinColours("#eaf1f8", 120, 0));
  EXPECT_EQ(Background(Screenshot("hue120")), want);
  skin::AdjustSkinColour(0, 0);
  EXPECT_EQ(window_->styleSheet(), SkinStyleSheet());
}

TEST_F(WindowSkin, WindowGoneLeavesTheSkinCallsHarmless) {
  AttachWindowSkin(*window_);
  window_.reset();
  skin::AdjustSkinColour(30, 30);
  skin::AttachSkin(SkinStyleSheet().toStdString());
}

// Start-up with the program's own window-created handler: the skin is on and
// the account fields come from the Account file beside the program.
TEST_F(WindowSkin, StartUpShowsTheSkinnedWindowWithTheSavedAccount) {
  char pattern[] = "/tmp/ferrowick-skin-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path run = pattern;
  std::ofstream(run / "user.ini", std::ios::binary)
      << "[" << text::Utf8ToText("账号") << "]\r\n"
      << text::Utf8ToText("密码") << "=admin----oldpw====http://127.0.0.1/blog\r\n";
  {
    Program program(run);
    program.Open();
    MainWindow& shown = program.window();
    EXPECT_EQ(shown.styleSheet(), SkinStyleSheet());
    QImage image = shown.grab().toImage();
    if (const char* dir = std::getenv("FERROWICK_SCREENSHOTS")) {
      image.save(QString::fromUtf8(dir) + "/start-up.png");
    }
    EXPECT_EQ(Background(image), QColor("#eaf1f8"));
    EXPECT_EQ(shown.Field(ui::kFieldAccount)->text().toStdString(), "admin");
    EXPECT_EQ(shown.Field(ui::kFieldPassword)->text().toStdString(), "oldpw");
    EXPECT_EQ(shown.Field(ui::kFieldSite)->text().toStdString(), "http://127.0.0.1/blog");
  }
  std::filesystem::remove_all(run);
  EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join("\n").toStdString();
}

}  // namespace
}  // namespace ferrowick::app
