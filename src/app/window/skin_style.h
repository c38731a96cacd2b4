// The window's skin: an embedded style sheet whose colours the hue and
// saturation shift.
#pragma once

class QWidget;

namespace ferrowick::app {

// Attaches the skin to `window` and its children with hue 0 and saturation 0.
// A skin that cannot be applied leaves the plain look.
void AttachWindowSkin(QWidget& window);

}  // namespace ferrowick::app
