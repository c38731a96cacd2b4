// The exception boundary of a login, a posting or a Scrape task on a thread
// of its own: what it throws becomes one RunFailed event instead of reaching
// std::terminate.
#pragma once

#include <functional>

#include "ui/run_observer.h"

namespace ferrowick::ui {

// Runs `work`; when it throws, reports `kind` and the reason ("内存不足" for
// std::bad_alloc, what() of another std::exception, "未知错误" for anything
// else) to `events`. True when `work` returned normally.
bool RunReported(RunObserver& events, RunKind kind, const std::function<void()>& work);

}  // namespace ferrowick::ui
