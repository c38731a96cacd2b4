/*
 * Lets a waiting main thread handle Qt events; with no application object the hook does nothing.
 */
#include "app/gui_thread.h"

#include "threads/wait.h"

namespace ferrowick::app {

void InstallPumpHook() {
  threads::SetPumpHook([] {
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && OnThreadOf(app)) QCoreApplication::processEvents();
  });
}

void RemovePumpHook() { threads::SetPumpHook(nullptr); }

}  // namespace ferrowick::app
