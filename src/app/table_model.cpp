#include "app/table_model.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "app/qt_text.h"

namespace ferrowick::app {
namespace {

// Bytes of the GB18030 character at `pos`: a lead byte of 0x80 or more takes
// one more byte, or three more when a digit follows it.
std::size_t CharBytes(const text::Text& text, std::size_t pos) {
  if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
  if (pos + 1 < text.size() && text[pos + 1] >= '0' && text[pos + 1] <= '9') return 4;
  return 2;
}

// Enough bytes for kPreviewCharacters characters of four bytes each.
constexpr std::size_t kPreviewBytes = 4 * kPreviewCharacters;

// The first kPreviewCharacters characters of `prefix`; `cut` tells that the
// cell goes on beyond it, so a character cut short at its end is left out.
text::Text FirstCharacters(const text::Text& prefix, bool cut) {
  std::size_t pos = 0;
  for (int n = 0; n < kPreviewCharacters && pos < prefix.size(); ++n) {
    const std::size_t bytes = CharBytes(prefix, pos);
    if (pos + bytes > prefix.size()) {
      if (cut) break;
      pos = prefix.size();
      break;
    }
    pos += bytes;
  }
  return prefix.substr(0, pos);
}

// One line of `prefix`'s first characters, each line break (CR LF, CR, LF)
// as one space.
//   PreviewLine("a\r\nb\nc", false) == "a b c"
QString PreviewLine(const text::Text& prefix, bool cut) {
  QString line = FromText(FirstCharacters(prefix, cut));
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}

}  // namespace

TableModel::TableModel(ui::TableStore& store, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), store_(store), headers_(std::move(headers)) {}

int TableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_rows_;
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_rows_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
      return FromText(store_.Cell(index.row(), index.column()));
    case kPreviewRole: {
      const text::Text prefix = store_.CellPrefix(index.row(), index.column(), kPreviewBytes);
      return PreviewLine(prefix, prefix.size() == kPreviewBytes);
    }
    default:
      return {};
  }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= headers_.size()) return {};
  return headers_[section];
}

bool TableModel::ShowChanges() {
  const ui::TableStore::Changes changes = store_.TakeChanges();
  if (changes.cleared) {
    beginResetModel();
    shown_rows_ = changes.rows;
    endResetModel();
    return changes.rows > 0;
  }
  const int shown_before = shown_rows_;
  if (changes.rows > shown_rows_) {
    beginInsertRows(QModelIndex(), shown_rows_, changes.rows - 1);
    shown_rows_ = changes.rows;
    endInsertRows();
  }
  // Rows just inserted are read afresh; only the older ones changed.
  if (changes.first_changed >= 0 && changes.first_changed < shown_before) {
    const int last = std::min(changes.last_changed, shown_before - 1);
    emit dataChanged(index(changes.first_changed, 0), index(last, columnCount() - 1),
                     {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole, kPreviewRole});
  }
  return shown_rows_ > shown_before;
}

}  // namespace ferrowick::app
