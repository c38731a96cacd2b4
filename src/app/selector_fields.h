// The selector rule fields refuse a selector that does not compile when it is
// set: while typed the field turns red, and when the field is left (or Enter
// is pressed) the log says where the selector fails, once for each text.
#pragma once

#include "ui/window.h"

namespace ferrowick::app {

class MainWindow;

// The property a refused field carries (true), beside its red colour.
inline constexpr char kRefusedProperty[] = "selectorRefused";

void WatchSelectorFields(MainWindow& main_window, ui::Window& window);

}  // namespace ferrowick::app
