#include "ui/log.h"

#include <exception>
#include <new>

#include "text/codecs.h"
#include "text/time_text.h"

namespace ferrowick::ui {

using text::Text;

namespace {

inline constexpr std::string_view kOutOfMemory = "内存不足";
inline constexpr std::string_view kUnknownError = "未知错误";

// A control character: C0 (0x00-0x1F) or DEL (0x7F).
bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

void AppendLog(Window& window, std::string_view message) {
  Text line = "[";
  line += text::TimeText({.style = text::TimeStyle::kDashes, .kind = text::TimeKind::kTime});
  line += "] ";
  // No message of the program's own holds a control character; scraped titles
  // and a blog's alert text may, and a CR LF among them would start a forged
  // line. Byte by byte is safe in GB18030: the bytes after a lead byte are
  // 0x30-0x39 or 0x40-0xFE without 0x7F, never a control character.
  const std::size_t start = line.size();
  line += message;
  for (std::size_t i = start; i < line.size(); ++i) {
    if (IsControl(line[i])) line[i] = ' ';
  }
  line += "\r\n";
  window.AppendLogText(line);
}

bool CatchReason(const std::function<void()>& work, Text* reason) {
  try {
    work();
    return true;
  } catch (const std::bad_alloc&) {
    *reason = text::Message(kOutOfMemory);
  } catch (const std::exception& error) {
    *reason = error.what();
  } catch (...) {
    *reason = text::Message(kUnknownError);
  }
  return false;
}

bool RunLogged(Window& window, std::string_view prefix, const std::function<void()>& work) {
  Text reason;
  if (CatchReason(work, &reason)) return true;
  AppendLog(window, Text(prefix) + reason);
  return false;
}

}  // namespace ferrowick::ui
