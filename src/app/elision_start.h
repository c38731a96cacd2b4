// The start of a one-line cell that its eliding needs. The style lays out and
// shapes the whole text it is given before eliding it at the cell's width, so
// a 512-character preview costs the shaping of 512 characters for the few
// dozen a cell shows, on every repaint of every visible row. Cutting the text
// once it is measured to reach well beyond the width leaves what is drawn as
// it was: the cut text overflows the cell as the whole did, so the style
// keeps the same characters before its ellipsis. For a left-to-right cell
// elided at its right end only.
#pragma once

#include <QFontMetricsF>
#include <QString>

namespace ferrowick::app {

// `line` itself when it is short, when it holds a character that is written
// right to left or an explicit direction mark (the direction of a run near
// the edge can depend on characters after it), or when it does not reach
// 1.5 times `width` plus an ellipsis in `metrics`; otherwise its start of
// whole characters measured to reach that far.
QString ElisionStart(const QString& line, const QFontMetricsF& metrics, qreal width);

}  // namespace ferrowick::app
