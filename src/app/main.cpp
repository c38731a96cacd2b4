// Ferrowick: start-up, the message loop, and the end of the process.
#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "app/vnc_listener.h"
#include "files/run_directory.h"

namespace {

ferrowick::app::Program* program = nullptr;

void ExitRoutine() {
  if (program != nullptr) program->RunExitRoutine();
  std::fflush(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // 0. --help and --version need no window: answered before the platform
  // (which may need a display) is loaded.
  ferrowick::app::AnswerHelpAndVersion(argc, argv, QStringLiteral(FERROWICK_VERSION));

  // 1. The run time: Qt's application object (and with it the locale).
  // Qt takes its own arguments (-platform, -style, …) out of argv here. The
  // vnc platform's listener is moved to one address before anything shows.
  const std::string platform = ferrowick::app::RequestedPlatform(argc, argv);
  QApplication application(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(FERROWICK_VERSION));
  if (!ferrowick::app::BindVncListener(platform)) return 1;

  // --dir DIR: the folder for every file the program writes; without it, the
  // executable's folder when the program may write there, else the user's
  // data folder.
  QCommandLineParser options;
  const QCommandLineOption dir_option = ferrowick::app::AddProgramOptions(options);
  options.process(application);  // --help-all and a wrong option end here
  std::optional<std::filesystem::path> chosen;
  if (options.isSet(dir_option)) chosen = options.value(dir_option).toStdString();
  const ferrowick::files::RunDirectory run = ferrowick::files::ResolveRunDirectory(
      ferrowick::files::RunDirectoryInputs::FromProcess(
          chosen, QCoreApplication::applicationDirPath().toStdString()));
  if (run.error) {
    std::fprintf(stderr, "ferrowick: cannot create %s: %s\n", run.path.c_str(),
                 run.error.message().c_str());
  }
  const std::filesystem::path& run_directory = run.path;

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
