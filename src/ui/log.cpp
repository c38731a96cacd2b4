#include "ui/log.h"

#include "text/time_text.h"

namespace ferrowick::ui {

using text::Text;

void AppendLog(Window& window, std::string_view message) {
  Text line = "[";
  line += text::TimeText({.style = text::TimeStyle::kDashes, .kind = text::TimeKind::kTime});
  line += "] ";
  line += message;
  line += "\r\n";
  window.AppendLogText(line);
}

}  // namespace ferrowick::ui
