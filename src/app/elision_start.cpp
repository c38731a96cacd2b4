#include "app/elision_start.h"

#include <QChar>
#include <QStringView>

#include <algorithm>

namespace ferrowick::app {
namespace {

// Characters measured at a time; shorter texts are left as they are.
constexpr qsizetype kStep = 32;

// True when every character of `line` is laid out left to right whatever
// comes after it: no right-to-left letter, Arabic digit or explicit
// embedding, override or isolate.
bool AllLeftToRight(const QString& line) {
  return std::all_of(line.begin(), line.end(), [](QChar c) {
    switch (c.direction()) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirLRE:
      case QChar::DirLRO:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirPDF:
      case QChar::DirLRI:
      case QChar::DirRLI:
      case QChar::DirFSI:
      case QChar::DirPDI:
        return false;
      default:
        return true;
    }
  });
}

}  // namespace

QString ElisionStart(const QString& line, const QFontMetricsF& metrics, qreal width) {
  if (line.size() <= 2 * kStep || width <= 0 || !AllLeftToRight(line)) return line;
  const qreal enough = 1.5 * width + metrics.horizontalAdvance(QString(QChar(0x2026)));
  qreal measured = 0;
  qsizetype end = 0;
  while (end < line.size() && measured < enough) {
    qsizetype next = std::min(line.size(), end + kStep);
    // A surrogate pair stays whole.
    if (next < line.size() && line[next].isLowSurrogate()) ++next;
    measured += metrics.horizontalAdvance(QStringView(line).sliced(end, next - end).toString());
    end = next;
  }
  // Another step beyond the measured reach, so no character near the cut is
  // shaped differently from the whole text's.
  if (measured < enough || line.size() - end <= kStep) return line;
  qsizetype cut = end + kStep;
  if (line[cut].isLowSurrogate()) ++cut;
  return line.left(cut);
}

}  // namespace ferrowick::app
