#include "app/status_column.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

#include "app/qt_text.h"
#include "publish/admin_pages.h"
#include "publish/posting_loop.h"
#include "text/codecs.h"

namespace ferrowick::app {

QStringList UsualStatusTexts() {
  return {FromText(publish::PostedStatus(false, "12345")),
          FromText(publish::PostedStatus(true, "12345")),
          FromText(text::Message(publish::kStatusFailed) + text::Message("parameter error"))};
}

int CellWidthFor(const QTreeView& view, const QString& text) {
  // The item view styles draw a cell's text inside this margin on each side.
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  return QFontMetrics(view.font()).horizontalAdvance(text) + 2 * margin;
}

int StatusColumnWidth(const QTreeView& view) {
  int width = CellWidthFor(view, QString::fromUtf8("状态"));
  for (const QString& text : UsualStatusTexts()) width = std::max(width, CellWidthFor(view, text));
  return width;
}

}  // namespace ferrowick::app
