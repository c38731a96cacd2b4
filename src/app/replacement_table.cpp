/*
 * Swaps a several-lines box in a form for a table of replacement pairs and keeps the two in step.
 * ShowReplacementsAsTable takes the box's row out of the form, builds the table and its buttons,
 * and puts them back in the same row with the box hidden inside. A shared Link then carries
 * changes both ways: cell edits and removals go through PairsOf into the box's text, and a new box
 * text is parsed into rows by AppendPair. It expects the box to be in its form already, with its
 * tooltip and text set if they are to show at once.
 */
#include "app/replacement_table.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

#include "app/qt_text.h"
#include "scrape/replacements.h"
#include "text/codecs.h"

namespace ferrowick::app {
namespace {

enum Column { kRegexColumn = 0, kFindColumn = 1, kReplaceColumn = 2 };

QString Utf8(const char* text) { return QString::fromUtf8(text); }

QTableWidgetItem* RegexItem(bool regex) {
  auto* item = new QTableWidgetItem;
  // Without ItemIsEditable the cell can be ticked but not typed into.
  item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setCheckState(regex ? Qt::Checked : Qt::Unchecked);
  return item;
}

// Each setItem makes the table emit itemChanged while the row is still partly filled. Once the
// signals are connected, callers must therefore hold `syncing`, or half a pair would be written to
// the box.
void AppendPair(QTableWidget* table, const scrape::Replacement& pair) {
  const int row = table->rowCount();
  table->insertRow(row);
  table->setItem(row, kRegexColumn, RegexItem(pair.regex));
  table->setItem(row, kFindColumn, new QTableWidgetItem(FromText(pair.find)));
  table->setItem(row, kReplaceColumn, new QTableWidgetItem(FromText(pair.replace)));
}

std::vector<scrape::Replacement> PairsOf(const QTableWidget* table) {
  std::vector<scrape::Replacement> pairs;
  for (int row = 0; row < table->rowCount(); ++row) {
    const QTableWidgetItem* regex = table->item(row, kRegexColumn);
    const QTableWidgetItem* find = table->item(row, kFindColumn);
    const QTableWidgetItem* replace = table->item(row, kReplaceColumn);
    // A cell without an item counts as unticked or empty, so each row gives one pair, in table
    // order.
    pairs.push_back({.regex = regex != nullptr && regex->checkState() == Qt::Checked,
                     .find = find != nullptr ? ToText(find->text()) : text::Text(),
                     .replace = replace != nullptr ? ToText(replace->text()) : text::Text()});
  }
  return pairs;
}

// The table and the box, kept alike; `syncing` stops each change from
// echoing back.
struct Link {
  // Neither widget is owned here; both belong to the widget that takes the box's place in the
  // form.
  QTableWidget* table;
  QPlainTextEdit* box;
  bool syncing = false;

  void TableToBox() {
    if (syncing) return;
    syncing = true;
    // setPlainText emits textChanged, which calls BoxToTable; `syncing` makes that return at once.
    // Otherwise each cell edit would clear and rebuild the table under the operator's hands.
    box->setPlainText(FromText(scrape::FormatReplacements(PairsOf(table))));
    syncing = false;
  }
  void BoxToTable() {
    if (syncing) return;
    syncing = true;
    // The rows are rebuilt from nothing, while the box's own text stays exactly as it was set
    // until the table is next changed.
    table->setRowCount(0);
    for (const scrape::Replacement& pair : scrape::ParseReplacements(ToText(box->toPlainText()))) {
      AppendPair(table, pair);
    }
    syncing = false;
  }
};

}  // namespace

void ShowReplacementsAsTable(QPlainTextEdit* box) {
  if (box == nullptr || box->parentWidget() == nullptr) return;
  QFormLayout* form = nullptr;
  int place = -1;
  for (QFormLayout* candidate : box->parentWidget()->findChildren<QFormLayout*>()) {
    QFormLayout::ItemRole role;
    // getWidgetPosition sets `place` to -1 when this form does not hold the box, so a nested or
    // neighbouring form is passed over.
    candidate->getWidgetPosition(box, &place, &role);
    if (place >= 0) {
      form = candidate;
      break;
    }
  }
  if (form == nullptr) return;
  // takeRow deletes neither widget and hands over the layout items. The label has to be read from
  // its item before the items are deleted; it is null for a row without one.
  QFormLayout::TakeRowResult taken = form->takeRow(place);
  QWidget* label = taken.labelItem != nullptr ? taken.labelItem->widget() : nullptr;
  delete taken.labelItem;
  delete taken.fieldItem;

  auto* place_widget = new QWidget;
  auto* column = new QVBoxLayout(place_widget);
  column->setContentsMargins(0, 0, 0, 0);
  auto* table = new QTableWidget(0, 3);
  table->setObjectName(Utf8(kReplacementTableName));
  table->setHorizontalHeaderLabels({Utf8("正则"), Utf8("查找"), Utf8("替换为")});
  table->horizontalHeader()->setSectionResizeMode(kRegexColumn, QHeaderView::ResizeToContents);
  table->horizontalHeader()->setSectionResizeMode(kFindColumn, QHeaderView::Stretch);
  table->horizontalHeader()->setSectionResizeMode(kReplaceColumn, QHeaderView::Stretch);
  table->verticalHeader()->setVisible(false);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Eight text lines high: a line spacing of 16 gives 128 pixels.
  table->setFixedHeight(table->fontMetrics().lineSpacing() * 8);
  table->setToolTip(box->toolTip());
  column->addWidget(table);
  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton(Utf8("添加"));
  add->setObjectName(Utf8(kAddReplacementName));
  auto* remove = new QPushButton(Utf8("删除"));
  remove->setObjectName(Utf8(kRemoveReplacementName));
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  column->addLayout(buttons);
  box->setParent(place_widget);  // the control by form name, out of sight
  // An explicit hide keeps the box out of sight when its new parent is shown.
  box->hide();
  form->insertRow(place, label, place_widget);
  // The label's buddy was the box, which cannot take the focus while hidden.
  if (auto* buddy = qobject_cast<QLabel*>(label)) buddy->setBuddy(table);

  auto link = std::make_shared<Link>(Link{.table = table, .box = box});
  // The first fill comes before the signals are connected, so the table starts with the pairs the
  // box already holds.
  link->BoxToTable();
  // `table` is the context of all four connections, so they end with it. The lambdas share
  // ownership of the Link, which lives as long as one of them does.
  QObject::connect(table, &QTableWidget::itemChanged, table, [link] { link->TableToBox(); });
  QObject::connect(box, &QPlainTextEdit::textChanged, table, [link] { link->BoxToTable(); });
  QObject::connect(add, &QPushButton::clicked, table, [link] {
    // The blank row stays out of the box for now; the first edit in the table writes it with the
    // rest.
    link->syncing = true;
    AppendPair(link->table, {});
    link->syncing = false;
    link->table->setCurrentCell(link->table->rowCount() - 1, kFindColumn);
    link->table->editItem(link->table->item(link->table->rowCount() - 1, kFindColumn));
  });
  QObject::connect(remove, &QPushButton::clicked, table, [link] {
    const int row = link->table->currentRow();
    // currentRow is -1 when no cell is current.
    if (row < 0) return;
    link->table->removeRow(row);
    // removeRow emits no itemChanged, so the box has to be written by hand.
    link->TableToBox();
  });
}

}  // namespace ferrowick::app
