// Ferrowick: start-up, the message loop, and the end of the process.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/program.h"

namespace {

ferrowick::app::Program* program = nullptr;

void ExitRoutine() {
  if (program != nullptr) program->RunExitRoutine();
  std::fflush(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // 1. The run time: Qt's application object (and with it the locale).
  QApplication application(argc, argv);
  std::filesystem::path run_directory =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());

  // 2. The job thread and the job pool, with the rest of the shared state.
  program = new ferrowick::app::Program(run_directory);

  // 3. The exit routine runs when the process ends.
  std::at_quick_exit(ExitRoutine);

  // 4. The main window; its created handler runs before it is shown.
  program->Open();

  // 5. The loop runs until the window is closed. The process then ends
  // without destroying any widget or Qt object, so a detached login or
  // posting thread that is still running never touches a destroyed one.
  int code = QApplication::exec();
  std::quick_exit(code);
}
