// The window's pictures (tools/screenshot) taken through a real run on the
// offscreen platform: every step ends, each picture shows a filled table,
// and the one after posting shows every row's 状态.
#include <QImage>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "window_shots.h"

namespace ferrowick::window_shots {
namespace {

// Pixels of `image` inside `rect` dark enough to be text.
int InkIn(const QImage& image, const std::array<int, 4>& rect) {
  int ink = 0;
  for (int y = rect[1]; y < rect[1] + rect[3]; ++y) {
    for (int x = rect[0]; x < rect[0] + rect[2]; ++x) {
      if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128) ++ink;
    }
  }
  return ink;
}

TEST(WindowShots, ARealRunGivesThreePicturesOfFilledTables) {
  ferrowick::testing::TempDir dir;
  ShotOptions options;
  options.out_dir = dir.path() / "docs";
  options.rule_file = FERROWICK_SAMPLE_RULE;
  options.site_port = 0;  // free ports: a run of the screenshot script may hold the usual ones
  options.blog_port = 0;
  const ShotRun run = TakeWindowShots(options);
  ASSERT_TRUE(run.ok) << run.failure;
  ASSERT_EQ(run.shots.size(), 3u);

  struct Want {
    const char* file;
    int page;
    bool logged_in;
  };
  const Want wants[] = {
      {"window.png", 0, false}, {"window-rules.png", 1, false}, {"window-posted.png", 0, true}};
  for (std::size_t i = 0; i < run.shots.size(); ++i) {
    const Shot& shot = run.shots[i];
    SCOPED_TRACE(wants[i].file);
    EXPECT_EQ(shot.file, options.out_dir / wants[i].file);
    EXPECT_EQ(shot.page, wants[i].page);
    // One Results row and one link per article of the first list page.
    EXPECT_EQ(shot.result_rows, 10);
    EXPECT_EQ(shot.link_rows, 10);
    EXPECT_GT(shot.log_lines, 10);
    EXPECT_EQ(shot.categories, wants[i].logged_in ? 3 : 0);
    EXPECT_EQ(shot.selected_category, wants[i].logged_in ? 0 : -1);

    const QImage image(QString::fromStdString(shot.file.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(911, 503));
    EXPECT_EQ(image.size(), QSize(shot.width, shot.height));
    // The table's first row carries text; the band below its last row is empty.
    EXPECT_GT(InkIn(image, shot.first_row), 50);
    EXPECT_EQ(InkIn(image, shot.below_last_row), 0);
  }
  // The log after posting holds the posting's lines too.
  EXPECT_GT(run.shots[2].log_lines, run.shots[0].log_lines);
  // Before posting no 状态 is filled; after it every row's is, and in view.
  EXPECT_EQ(run.shots[0].status_cells, 0);
  const Shot& posted = run.shots[2];
  EXPECT_EQ(posted.status_cells, 10);
  EXPECT_TRUE(posted.status_in_view);
  const QImage image(QString::fromStdString(posted.file.string()));
  EXPECT_GT(InkIn(image, posted.first_status), 20);
}

}  // namespace
}  // namespace ferrowick::window_shots
