#include "app/table_model.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "app/qt_text.h"
#include "text/text.h"

namespace ferrowick::app {
namespace {

// Enough bytes for kPreviewCharacters characters of four bytes each.
constexpr std::size_t kPreviewBytes = 4 * kPreviewCharacters;

// One line of `prefix`'s first characters, each line break (CR LF, CR, LF)
// as one space.
//   PreviewLine("a\r\nb\nc", false) == "a b c"
QString PreviewLine(const text::Text& prefix, bool cut) {
  // A character cut short at the end of a cut prefix is left out.
  QString line =
      FromText(prefix.substr(0, text::CharactersLength(prefix, kPreviewCharacters, !cut)));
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
