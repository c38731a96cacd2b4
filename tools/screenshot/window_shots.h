// Pictures of the main window through one real run, with nothing typed by
// hand: the sample source site and the demo blog start in-process on
// 127.0.0.1; the program (src/app) opens its real window; the link rule is
// imported through the import button's dialog; 开始采集 scrapes the site;
// the blog's address, account and password go into the login fields, 登录
// logs in, the first category is picked and 发帖测试 posts every row. Three
// pictures are taken on the way:
//   window.png         采集首页 with the Results rows and the log of the scrape
//   window-rules.png   规则配置 with the Link table
//   window-posted.png  采集首页 after posting: each row's 状态 and the log
// The run needs a QApplication (any platform; scripts/screenshot.sh uses
// offscreen) and runs the window's events itself until each step is done.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace ferrowick::window_shots {

// What the window showed when one picture was taken.
struct Shot {
  std::filesystem::path file;
  int page = 0;            // the tab page shown
  int result_rows = 0;     // rows of the Results table
  int link_rows = 0;       // rows of the Link table
  int categories = 0;      // items of the category box
  int selected_category = -1;
  int log_lines = 0;       // lines of the log box
  int status_cells = 0;    // Results rows whose 状态 is filled
  bool status_in_view = false;  // the 状态 column lies whole inside the Results view
  int width = 0, height = 0;  // of the picture
  // In the picture, the first row of the shown page's table and a band as
  // high just below its last row (x, y, width, height).
  std::array<int, 4> first_row{}, below_last_row{};
  // The 状态 cell of the Results table's first row, in the picture.
  std::array<int, 4> first_status{};
};

struct ShotRun {
  bool ok = false;
  std::string failure;  // what went wrong when !ok
  std::vector<Shot> shots;
};

struct ShotOptions {
  std::filesystem::path out_dir;    // the PNG files go here
  std::filesystem::path rule_file;  // the sample site's link rule file
  // The ports the window's rule defaults and the README use; a port already
  // taken, or 0, is replaced by a free one (the fields then name it).
  int site_port = 18631;
  int blog_port = 18632;
  int step_seconds = 60;  // the longest a step may take before the run fails
};

// Runs the whole sequence; a failed step ends it with `failure` set.
ShotRun TakeWindowShots(const ShotOptions& options);

}  // namespace ferrowick::window_shots
