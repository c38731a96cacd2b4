// The activity log in the real window: whole lines with the time of day, at
// the end of the box whatever the caret, from many threads at once.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <cstdio>
#include <limits>

#include "ui/log.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using ActivityLog = ProgramTest;

TEST_F(ActivityLog, LinesCarryTheTimeOfDayOnBothClocks) {
  struct Case {
    bool uses_24_hour;
    std::string message, want;
  };
  // The message bytes, here GBK, must reach the log unchanged. On the 12-hour clock 14 becomes 02,
  // with a leading zero and no AM or PM mark.
  for (const Case& c : std::initializer_list<Case>{
           // 程序执行完毕 in GBK
           {true, "\xB3\xCC\xD0\xF2\xD6\xB4\xD0\xD0\xCD\xEA\xB1\xCF",
            "[14:05:09] \xB3\xCC\xD0\xF2\xD6\xB4\xD0\xD0\xCD\xEA\xB1\xCF\r\n"},
           {false, "done", "[02:05:09] done\r\n"},
           {true, "", "[14:05:09] \r\n"},  // an empty message still makes a line
       }) {
    SCOPED_TRACE(c.want);
    // The clock lives for one round of the loop; its destructor takes it away before the next case
    // sets its own.
    FixedClock clock(kAt140509, c.uses_24_hour);
    ui::Window& log = program().core_window();
    text::Text before = log.LogText();
    ui::AppendLog(log, c.message);
    EXPECT_EQ(log.LogText(), before + c.want);
  }
}

TEST_F(ActivityLog, LineBreaksInsideAMessageComeBackAsSpaces) {
  FixedClock clock(kAt140509, true);
  // Each break character turns into one space, so the pair between c and d gives two.
  ui::AppendLog(program().core_window(), "a\nb\rc\r\nd");
  EXPECT_EQ(program().core_window().LogText(), "[14:05:09] a b c  d\r\n");
}

TEST_F(ActivityLog, AFailedClockLeavesTheBracketsEmpty) {
  // A clock value that is not a number yields no time text, yet the message still makes a line.
  FixedClock clock(std::numeric_limits<double>::quiet_NaN(), true);
  ui::AppendLog(program().core_window(), "x");
  EXPECT_EQ(program().core_window().LogText(), "[] x\r\n");
}

TEST_F(ActivityLog, AppendsAtTheEndWhereverTheCaretIsAndFollowsTheEnd) {
  FixedClock clock(kAt140509, true);
  ui::Window& log = program().core_window();
  for (int i = 0; i < 200; ++i) ui::AppendLog(log, "line " + std::to_string(i));
  QPlainTextEdit* box = window().Log();
  // The operator clicks into the first line and scrolls to the top.
  QTextCursor start = box->textCursor();
  start.movePosition(QTextCursor::Start);
  start.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
  box->setTextCursor(start);
  box->verticalScrollBar()->setValue(0);

  ui::AppendLog(log, "last");
  std::string text = log.LogText();
  EXPECT_TRUE(text.starts_with("[14:05:09] line 0\r\n[14:05:09] line 1\r\n"));
  EXPECT_TRUE(text.ends_with("[14:05:09] line 199\r\n[14:05:09] last\r\n"));
  // characterCount() includes the document's final paragraph mark, so the last caret position is
  // one less.
  EXPECT_EQ(box->textCursor().position(), box->document()->characterCount() - 1);
  EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
  // Without a scroll range the check above would pass as 0 == 0; the 200 lines are there to
  // overflow the box.
  EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
}

TEST_F(ActivityLog, TextTheOperatorTypedIsPartOfTheLog) {
  FixedClock clock(kAt140509, true);
  ui::Window& log = program().core_window();
  ui::AppendLog(log, "a");
  // textCursor() returns a copy, but inserting through it edits the document. The caret stands at
  // the end after an append, so the typed text follows the first line and the next entry joins it
  // with no break.
  window().Log()->textCursor().insertText("typed");
  ui::AppendLog(log, "b");
  EXPECT_EQ(log.LogText(), "[14:05:09] a\r\ntyped[14:05:09] b\r\n");
}

TEST_F(ActivityLog, EightThreadsWriteEightThousandWholeLines) {
  FixedClock clock(kAt140509, true);
  constexpr int kThreads = 8;
  constexpr int kLines = 1000;
  // This thread goes on serving window events while the workers write, and the log is read only
  // after they have been joined.
  RunOnWorkers(kThreads, [this](int thread) {
    for (int line = 0; line < kLines; ++line) {
      ui::AppendLog(program().core_window(),
                    "thread " + std::to_string(thread) + " line " + std::to_string(line));
    }
  });

  std::string text = program().core_window().LogText();
  ASSERT_TRUE(text.ends_with("\r\n"));
  std::vector<int> next(kThreads, 0);
  int lines = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(at, end - at);
    at = end + 2;
    ++lines;
    int thread = -1;
    int number = -1;
    char tail = 0;
    // The %c matches only if something follows the number, so a result of 2 means the line ends
    // there. Two lines run together would give 3.
    ASSERT_EQ(std::sscanf(line.c_str(), "[14:05:09] thread %d line %d%c", &thread, &number, &tail),
              2)
        << line;
    ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
    // Each thread's lines arrive whole and in the order it wrote them.
    ASSERT_EQ(number, next[thread]) << line;
    ++next[thread];
  }
  // Each thread's numbers run up from 0 without gaps, so the full total means that each one
  // delivered all its 1000 lines.
  EXPECT_EQ(lines, kThreads * kLines);
}

}  // namespace
}  // namespace ferrowick::app::testing
