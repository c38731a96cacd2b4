/*
 * Recolours one window through a style sheet held in process-wide state. Attaching registers a
 * loader with the skin module and then hands over the embedded sheet, which the library's first
 * callback stores beside the window before applying it. Later hue and saturation changes arrive
 * through the second callback, which rebuilds the sheet from the stored original. Each colour is
 * shifted in HSV, and the text between colours is copied through untouched.
 */
#include "app/skin_style.h"

#include <QColor>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

#include "skin/skin.h"

namespace ferrowick::app {
namespace {

// A calm blue skin for every kind of control the main window holds. Sizes
// stay as the window places them: only colours, borders and light padding.
constexpr char kSheet[] = R"(
QWidget {
  background-color: #eaf1f8;
  color: #1c2b3a;
}
QGroupBox {
  border: 1px solid #8fb2d6;
  border-radius: 4px;
  margin-top: 8px;
  background-color: #f3f7fb;
}
QGroupBox::title {
  subcontrol-origin: margin;
  left: 8px;
  padding: 0 3px;
  color: #1f4e79;
  background-color: #eaf1f8;
}
QLabel {
  background-color: transparent;
}
QPushButton {
  border: 1px solid #6f99c4;
  border-radius: 3px;
  background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6fafe, stop:1 #c9dcef);
  color: #14324f;
}
QPushButton:hover {
  background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dbe9f7);
}
QPushButton:pressed {
  background-color: #b7d0ea;
}
QPushButton:disabled {
  color: #8a9aab;
  border-color: #b4c6d8;
}
QLineEdit, QComboBox, QPlainTextEdit, QTreeView {
  border: 1px solid #9dbbd9;
  border-radius: 2px;
  background-color: #ffffff;
  selection-background-color: #2f6fb0;
  selection-color: #ffffff;
}
QLineEdit:focus, QComboBox:focus, QPlainTextEdit:focus {
  border: 1px solid #2f6fb0;
}
QLineEdit:read-only {
  background-color: #f0f4f8;
}
QComboBox QAbstractItemView {
  background-color: #ffffff;
  selection-background-color: #2f6fb0;
}
QPlainTextEdit {
  background-color: #fbfdff;
}
QTabWidget::pane {
  border: 1px solid #8fb2d6;
  background-color: #f3f7fb;
}
QTabBar::tab {
  border: 1px solid #8fb2d6;
  border-bottom: none;
  border-top-left-radius: 3px;
  border-top-right-radius: 3px;
  background-color: #d6e4f2;
  color: #1f4e79;
  padding: 3px 10px;
}
QTabBar::tab:selected {
  background-color: #f3f7fb;
}
QHeaderView::section {
  border: none;
  border-right: 1px solid #b4cbe2;
  border-bottom: 1px solid #b4cbe2;
  background-color: #dce8f4;
  color: #1f4e79;
  padding: 2px 4px;
}
QTreeView::item:selected {
  background-color: #2f6fb0;
  color: #ffffff;
}
QScrollBar:vertical {
  width: 14px;
  border: none;
  background-color: #eef3f8;
}
QScrollBar:horizontal {
  height: 14px;
  border: none;
  background-color: #eef3f8;
}
QScrollBar::handle {
  border-radius: 3px;
  margin: 2px;
  background-color: #b7cde4;
}
QScrollBar::handle:vertical {
  min-height: 24px;
}
QScrollBar::handle:horizontal {
  min-width: 24px;
}
QScrollBar::add-line, QScrollBar::sub-line {
  width: 0px;
  height: 0px;
}
QScrollBar::add-page, QScrollBar::sub-page {
  background: none;
}
)";

// What the skin library keeps: the window it draws and the sheet it was given.
struct SheetSkin {
  // Turns null by itself when the widget is destroyed, so a late colour shift finds no window
  // instead of a dangling pointer.
  QPointer<QWidget> window;
  // Kept as it was attached and never overwritten with a shifted copy, so shifts don't add up: hue
  // 120 followed by hue 0 gives the designed colours again.
  QString sheet;
};

SheetSkin& Skin() {
  // Held by pointer so that no destructor runs for it at exit, whatever order other statics go in.
  static SheetSkin* skin = new SheetSkin;  // lives as long as the process
  return *skin;
}

void Apply(int hue, int saturation) {
  SheetSkin& skin = Skin();
  if (skin.window.isNull() || skin.sheet.isEmpty()) return;  // the plain look stays
  skin.window->setStyleSheet(ShiftSkinColours(skin.sheet, hue, saturation));
}

QColor Shifted(const QColor& colour, int hue, int saturation) {
  int h = 0, s = 0, v = 0, a = 0;
  colour.getHsv(&h, &s, &v, &a);
  // The inner remainder can be negative, so 360 is added before the second one: hue 30 turned by
  // -90 gives -60, then 300.
  if (h >= 0) h = ((h + hue) % 360 + 360) % 360;  // -1: a grey, which has no hue
  // Integer arithmetic, clamped to the range QColor accepts: 200 with +50 percent gives 300, held
  // at 255; any value with -100 gives 0, a grey.
  s = std::clamp(s + s * saturation / 100, 0, 255);
  return QColor::fromHsv(h, s, v, a);
}

}  // namespace

QString SkinStyleSheet() { return QString::fromUtf8(kSheet); }

QString ShiftSkinColours(const QString& sheet, int hue, int saturation) {
  // Skips the trip through HSV, whose integer rounding could alter a colour slightly.
  if (hue == 0 && saturation == 0) return sheet;
  // The word boundary keeps a longer run of hex digits, such as an eight-digit colour, from being
  // matched by its first six.
  static const QRegularExpression kColour(QStringLiteral("#[0-9A-Fa-f]{6}\\b"));
  QString out;
  qsizetype done = 0;
  // In "color: #ff0000;" with hue 120, the first 7 characters are copied, #00ff00 is added, and
  // done moves to 14, leaving ";" for the tail.
  for (auto it = kColour.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    out += sheet.mid(done, match.capturedStart() - done);
    out += Shifted(QColor::fromString(match.captured()), hue, saturation).name();
    done = match.capturedEnd();
  }
  out += sheet.mid(done);
  return out;
}

void AttachWindowSkin(QWidget& window) {
  QPointer<QWidget> target(&window);
  skin::SetSkinLibraryLoader([target]() -> std::optional<skin::SkinLibrary> {
    if (target.isNull()) return std::nullopt;
    return skin::SkinLibrary{
        .attach_resource =
            [target](const text::Bytes& skin_data) {
              Skin().window = target;
              // Window and sheet must both be set before Apply, which does nothing while either is
              // missing.
              Skin().sheet =
                  QString::fromUtf8(skin_data.data(), static_cast<qsizetype>(skin_data.size()));
              Apply(0, 0);
            },
        .adjust_hsv = [](int hue, int saturation) { Apply(hue, saturation); },
    };
  });
  // Comes after the loader is registered, since the attach relies on it. The size leaves out the
  // array's closing zero byte.
  skin::AttachSkin(text::Bytes(kSheet, sizeof kSheet - 1), 0, 0);
}

}  // namespace ferrowick::app
