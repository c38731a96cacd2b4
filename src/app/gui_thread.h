// Running work on the window's thread: a call from another thread is carried
// there and waited for as one whole operation; a call on the window's thread
// runs in place, so the window's thread never waits for itself.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <type_traits>
#include <utility>

namespace ferrowick::app {

// True on the thread that owns `context` (the window's thread for a widget).
inline bool OnThreadOf(const QObject* context) {
  return QThread::currentThread() == context->thread();
}

// Runs `work` on the thread of `context` and returns its result. From another
// thread the call is queued to that thread's event loop and this thread blocks
// until it has run; that loop also runs it from a nested loop (a modal box) and
// from a pump of the project's waits.
template <typename Work>
auto RunOnThreadOf(QObject* context, Work&& work) -> std::invoke_result_t<Work&> {
  using Result = std::invoke_result_t<Work&>;
  if (OnThreadOf(context)) return work();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(
        context, [&work] { work(); }, Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(
        context, [&work, &result] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

// Installs the pump of the project's waits: pending window events are
// processed when it is called on the application's main thread, and nothing
// happens on any other thread.
void InstallPumpHook();

// Restores the pump that does nothing.
void RemovePumpHook();

}  // namespace ferrowick::app
