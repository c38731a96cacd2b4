// The activity log: one line "[" time "] " message CR LF per call.
#pragma once

#include <string_view>

#include "ui/window.h"

namespace ferrowick::ui {

// Appends "[" + the time of day now (TimeText with TimeStyle::kDashes and
// TimeKind::kTime: "14:05:09") + "] " + message + "\r\n" to the log box as
// one whole line. `message` is Text.
void AppendLog(Window& window, std::string_view message);

}  // namespace ferrowick::ui
