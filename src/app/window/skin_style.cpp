#include "app/window/skin_style.h"

namespace ferrowick::app {

// Placeholder until the skin lands: the plain look.
void AttachWindowSkin(QWidget&) {}

}  // namespace ferrowick::app
