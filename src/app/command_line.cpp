#include "app/command_line.h"

#include <QCoreApplication>
#include <QStringList>

namespace ferrowick::app {

QCommandLineOption AddProgramOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Ferrowick"));
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption dir(QStringLiteral("dir"),
                         QStringLiteral("Keep the account file and the run log in DIR."),
                         QStringLiteral("DIR"));
  parser.addOption(dir);
  return dir;
}

void AnswerHelpAndVersion(int argc, char** argv, const QString& version) {
  // A core application needs no platform; it is gone before the window's
  // application object is made.
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationVersion(version);
  QCommandLineParser parser;
  AddProgramOptions(parser);
  if (!parser.parse(QCoreApplication::arguments())) return;
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
    parser.process(core);  // prints the text and ends the process
  }
}

}  // namespace ferrowick::app
