// The program's command line: --dir DIR, with Qt's --help and --version.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

namespace ferrowick::app {

// Adds the program's options to `parser` (the description, --help, --version
// and --dir) and returns the --dir option.
QCommandLineOption AddProgramOptions(QCommandLineParser& parser);

// Answers --help and --version as the window's own parse would (the same
// texts on standard output, exit status 0) and ends the process, before any
// window platform is loaded, so that both work without a display. Anything
// else returns at once: Qt's own options (-platform, -style, …), --help-all
// (which lists them) and a wrong option are left to the parse after the
// application object is made. `version` is the program's version.
void AnswerHelpAndVersion(int argc, char** argv, const QString& version);

}  // namespace ferrowick::app
