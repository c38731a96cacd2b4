// The width of the Results table's 状态 column: room for the texts a posting
// usually leaves there, in the view's own font. A longer one (a long reason
// from the blog) is elided; its cell's tooltip holds it whole.
#pragma once

#include <QStringList>

class QTreeView;

namespace ferrowick::app {

// "已发布 (id 12345)", "草稿 (id 12345)", "失败：parameter error".
QStringList UsualStatusTexts();

// The width a cell of `view` needs to show `text` without eliding it: the
// text's advance in the view's font and the style's text margin each side.
int CellWidthFor(const QTreeView& view, const QString& text);

// The widest of the header "状态" and UsualStatusTexts() in `view`.
int StatusColumnWidth(const QTreeView& view);

}  // namespace ferrowick::app
