#include "ui/run_boundary.h"

#include "ui/log.h"

namespace ferrowick::ui {

bool RunReported(RunObserver& events, RunKind kind, const std::function<void()>& work) {
  text::Text reason;
  if (CatchReason(work, &reason)) return true;
  events.RunFailed(kind, reason);
  return false;
}

}  // namespace ferrowick::ui
