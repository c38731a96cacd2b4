// The window's skin: an embedded style sheet whose colours the hue and
// saturation shift. It is the skin library the skin module loads on Linux,
// where no Windows skin library can run: attaching hands the sheet to the
// window, and the colour shift recolours it.
#pragma once

#include <QString>

class QWidget;

namespace ferrowick::app {

// Attaches the skin to `window` and its children with hue 0 and saturation 0.
// A skin that cannot be applied leaves the plain look.
void AttachWindowSkin(QWidget& window);

// The embedded style sheet, as designed (hue 0, saturation 0).
QString SkinStyleSheet();

// `sheet` with every #rrggbb colour shifted: its hue turned by `hue` degrees
// (-180..180) and its saturation changed by `saturation` percent (-100 turns
// it grey, 100 doubles it, capped at full). Greys keep their hue-less look;
// 0 and 0 give the sheet unchanged.
//   ShiftSkinColours("color: #ff0000;", 120, 0) == "color: #00ff00;"
QString ShiftSkinColours(const QString& sheet, int hue, int saturation);

}  // namespace ferrowick::app
