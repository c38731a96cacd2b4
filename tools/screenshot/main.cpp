// ferrowick-screenshot <out-dir> <link-rule-file>
// Takes the window's pictures through one real run (see window_shots.h) and
// fails when a step fails, a picture would show an empty table, or the
// picture after posting would show a 状态 cell empty or out of view.
#include <QApplication>

#include <cstdio>

#include "window_shots.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ferrowick-screenshot <out-dir> <link-rule-file>\n");
    return 2;
  }
  QApplication application(argc, argv);
  ferrowick::window_shots::ShotOptions options;
  options.out_dir = argv[1];
  options.rule_file = argv[2];
  const ferrowick::window_shots::ShotRun run = ferrowick::window_shots::TakeWindowShots(options);
  if (!run.ok) {
    std::fprintf(stderr, "ferrowick-screenshot: %s\n", run.failure.c_str());
    return 1;
  }
  // What each picture is for: the Results rows, the Link table, the
  // categories of the login and the posting's 状态 of every row.
  const bool filled = run.shots.size() == 3 && run.shots[0].result_rows > 0 &&
                      run.shots[1].link_rows > 0 && run.shots[2].categories > 0;
  if (!filled) {
    std::fprintf(stderr, "ferrowick-screenshot: a picture would show an empty table\n");
    return 1;
  }
  const ferrowick::window_shots::Shot& posted = run.shots[2];
  if (posted.status_cells != posted.result_rows || !posted.status_in_view) {
    std::fprintf(stderr,
                 "ferrowick-screenshot: the picture after posting would show %d of %d 状态 "
                 "cells filled, the column %s\n",
                 posted.status_cells, posted.result_rows,
                 posted.status_in_view ? "in view" : "out of view");
    return 1;
  }
  for (const auto& shot : run.shots) {
    std::printf("ferrowick-screenshot: wrote %s (%dx%d; %d Results rows, %d links, %d categories, "
                "%d log lines)\n",
                shot.file.c_str(), shot.width, shot.height, shot.result_rows, shot.link_rows,
                shot.categories, shot.log_lines);
  }
  return 0;
}
