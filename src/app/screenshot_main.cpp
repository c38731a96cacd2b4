// Renders the main window on an X display (a virtual one from Xvfb in
// scripts/screenshot.sh) and saves what the display shows as a PNG:
//   ferrowick-screenshot <out.png> [page 0..2]
// The window starts as the program starts it (skin, defaults, an empty run
// folder), with a few log lines so the log box shows its format.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program.h"
#include "ui/log.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ferrowick-screenshot <out.png> [page 0..2]\n");
    return 2;
  }
  QApplication application(argc, argv);
  std::string pattern = (std::filesystem::temp_directory_path() / "ferrowick-shot-XXXXXX").string();
  std::filesystem::path run_directory = mkdtemp(pattern.data());

  ferrowick::app::Program program(run_directory);
  program.Open();
  if (argc > 2) program.window().Tabs()->setCurrentIndex(std::atoi(argv[2]));
  // 任务已经开始运行 and 程序执行完毕, in GBK.
  ferrowick::ui::AppendLog(program.core_window(),
                           "\xC8\xCE\xCE\xF1\xD2\xD1\xBE\xAD\xBF\xAA\xCA\xBC\xD4\xCB\xD0\xD0");
  ferrowick::ui::AppendLog(program.core_window(),
                           "\xB3\xCC\xD0\xF2\xD6\xB4\xD0\xD0\xCD\xEA\xB1\xCF");

  int code = 1;
  QTimer::singleShot(800, [&] {
    QPixmap shot = program.window().screen()->grabWindow(program.window().winId());
    code = shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    QApplication::quit();
  });
  QApplication::exec();
  std::filesystem::remove_all(run_directory);
  return code;
}
