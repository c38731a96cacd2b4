// The activity log: one line "[" time "] " message CR LF per call.
#pragma once

#include <functional>
#include <string_view>

#include "ui/window.h"

namespace ferrowick::ui {

// Appends "[" + the time of day now (TimeText with TimeStyle::kDashes and
// TimeKind::kTime: "14:05:09") + "] " + message + "\r\n" to the log box as
// one whole line. `message` is Text; each control character in it (bytes
// 0x00-0x1F and 0x7F: CR, LF, tab, NUL, ...) becomes a space, so a message
// holding scraped text is always exactly one line.
//   message "a\r\n[00:00:00] b" gives "[14:05:09] a  [00:00:00] b\r\n"
void AppendLog(Window& window, std::string_view message);

// An exception boundary for work that runs on a thread of its own: runs
// `work`, and when it throws, appends one log line `prefix` + the reason
// ("内存不足" for std::bad_alloc, what() of another std::exception, "未知错误"
// for anything else) instead of letting it reach std::terminate. True when
// `work` returned normally.
//   RunLogged(window, Message("采集任务出错:"), [&] { RunScrapeTask(context); })
bool RunLogged(Window& window, std::string_view prefix, const std::function<void()>& work);

// Runs `work`; true when it returned normally, else false with the reason of
// what it threw in `*reason`, as RunLogged words it.
bool CatchReason(const std::function<void()>& work, text::Text* reason);

}  // namespace ferrowick::ui
