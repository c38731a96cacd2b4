// Emoji in the Results table and the log box draw from the colour emoji font
// (offscreen, Qt finds its fonts through fontconfig as on a desktop).
#include <QGlyphRun>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeView>

#include "app/qt_text.h"
#include "app/table_feed.h"
#include "app/table_model.h"
#include "app/window_fonts.h"
#include "text/codecs.h"
#include "ui/log.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

struct Drawn {
  QString family;
  quint32 glyph = 0;
};

// The font and glyph `font` draws the character at `at` of `line` with.
Drawn DrawnWith(const QString& line, qsizetype at, const QFont& font) {
  QTextLayout layout(line, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns(static_cast<int>(at), 2);
  if (runs.isEmpty() || runs.front().glyphIndexes().isEmpty()) return {};
  return {runs.front().rawFont().familyName(), runs.front().glyphIndexes().front()};
}

using WindowFonts = ProgramTest;

TEST_F(WindowFonts, EmojiInAResultsCellAndInTheLogDrawFromTheEmojiFont) {
  ui::Window& core = program().core_window();
  const int row = core.AppendRow(ui::Table::kResults);
  core.SetCell(ui::Table::kResults, row, 1, text::Utf8ToText("第一篇 😀 完"));
  ui::AppendLog(core, text::Utf8ToText("正在发布：第一篇 😀 完"));

  window().Feed(ui::Table::kResults)->Refresh();
  QTreeView* results = window().Results();
  // The one line the cell draws.
  const QString cell = results->model()->index(row, 1).data(kPreviewRole).toString();
  QPlainTextEdit* log = window().Log();
  // The log's line as the box holds it, its "[time] " included.
  const QString line = log->document()->find(QString::fromUtf8("😀")).block().text();

  struct Case {
    const char* where;
    QString text;
    QFont font;
  };
  for (const Case& c : {Case{"Results cell", cell, results->font()},
                        Case{"log box", line, log->document()->defaultFont()}}) {
    SCOPED_TRACE(c.where);
    const qsizetype at = c.text.indexOf(QString::fromUtf8("😀"));
    ASSERT_NE(at, -1) << c.text.toStdString();
    const Drawn emoji = DrawnWith(c.text, at, c.font);
    EXPECT_EQ(emoji.family.toStdString(), kEmojiFamily);
    EXPECT_NE(emoji.glyph, 0u);  // glyph 0 is the empty box
    // The Chinese around it still comes from a CJK font, not the emoji font.
    const Drawn chinese = DrawnWith(c.text, c.text.indexOf(QString::fromUtf8("完")), c.font);
    EXPECT_NE(chinese.family.toStdString(), kEmojiFamily);
    EXPECT_NE(chinese.glyph, 0u);
  }
}

}  // namespace
}  // namespace ferrowick::app::testing
