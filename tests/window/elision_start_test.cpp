// The start of a one-line cell handed to the style: a cell drawn from it is
// pixel for pixel the cell drawn from the whole line, for Chinese, Latin and
// mixed lines, emoji, combining marks, zero-width characters and long runs
// of spaces at several widths; the start is much shorter than a long line
// that overflows, and a line that fits, is short, or holds a right-to-left
// character is handed over whole.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <gtest/gtest.h>

#include "app/elision_start.h"
#include "app/table_model.h"

namespace ferrowick::app {
namespace {

QString Repeated(const QString& piece, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += piece;
  return text.left(kPreviewCharacters);
}

// One cell of `view`'s style drawn with `text` at `width`, as a report view
// draws it.
QImage DrawCell(const QTreeView& view, const QString& text, int width) {
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.font = view.font();
  option.fontMetrics = view.fontMetrics();
  option.rect = QRect(0, 0, width, option.fontMetrics.height() + 4);
  option.features = QStyleOptionViewItem::HasDisplay;
  option.text = text;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.textElideMode = Qt::ElideRight;
  option.widget = &view;
  QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  view.style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, &view);
  painter.end();
  return image;
}

struct Line {
  const char* name;
  QString text;
};

std::vector<Line> Lines() {
  const QString di = QString::fromUtf8("第一段落，内容。");
  return {
      {"chinese", Repeated(di, 100)},
      {"html", Repeated(QStringLiteral("<p class=\"x\">Article line with words, "), 40)},
      {"mixed", Repeated(QStringLiteral("<p>") + di + QStringLiteral("abc 12 "), 60)},
      {"emoji", Repeated(QString::fromUtf8("\xF0\x9F\x98\x80 a\xF0\x9F\x91\x8D\xE4\xB8\xAD"), 120)},
      {"combining", Repeated(QString::fromUtf8("e\xCC\x81o\xCC\x88 "), 200)},
      {"zero width", Repeated(QString::fromUtf8("a\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D"), 200)},
      {"spaces", QStringLiteral("start") + QString(300, QLatin1Char(' ')) + QStringLiteral("end")},
      {"narrow", Repeated(QStringLiteral("il.|"), 200)},
  };
}

TEST(ElisionStart, CellsDrawnFromTheStartAreThoseDrawnFromTheWholeLine) {
  QTreeView view;
  const QFontMetricsF metrics(view.font());
  for (const Line& line : Lines()) {
    for (const int width : {30, 120, 380, 700}) {
      SCOPED_TRACE(std::string(line.name) + " at " + std::to_string(width));
      const QString start = ElisionStart(line.text, metrics, width);
      EXPECT_TRUE(line.text.startsWith(start));
      EXPECT_EQ(DrawCell(view, start, width), DrawCell(view, line.text, width));
    }
    // The drawing tells a cut that is too short: the same start without its
    // last characters ends earlier and without the ellipsis.
    SCOPED_TRACE(line.name);
    const QString start = ElisionStart(line.text, metrics, 380);
    EXPECT_NE(DrawCell(view, start.left(start.size() / 4), 380), DrawCell(view, line.text, 380));
  }
}

TEST(ElisionStart, ALongLineThatOverflowsIsCutFarShort) {
  QTreeView view;
  const QFontMetricsF metrics(view.font());
  for (const Line& line : Lines()) {
    if (line.text.size() < kPreviewCharacters) continue;
    SCOPED_TRACE(line.name);
    const QString start = ElisionStart(line.text, metrics, 120);
    EXPECT_LT(start.size(), line.text.size() / 2);
    EXPECT_GE(metrics.horizontalAdvance(start), 1.5 * 120);
  }
}

TEST(ElisionStart, LinesThatFitAreShortOrRunRightToLeftStayWhole) {
  QTreeView view;
  const QFontMetricsF metrics(view.font());
  const QString arabic = QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 ");
  const QString hebrew_mark = QString::fromUtf8("\xE2\x80\x8F");  // RIGHT-TO-LEFT MARK
  const struct {
    const char* name;
    QString text;
    int width;
  } cases[] = {
      {"fits", Repeated(QStringLiteral("ab "), 100), 100000},
      {"short", QStringLiteral("a short title"), 10},
      {"arabic at the end", Repeated(QStringLiteral("words "), 80) + arabic, 120},
      {"arabic at the start", arabic + Repeated(QStringLiteral("words "), 80), 120},
      {"a direction mark", Repeated(QStringLiteral("words "), 80) + hebrew_mark, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ElisionStart(c.text, metrics, c.width), c.text);
  }
}

}  // namespace
}  // namespace ferrowick::app
