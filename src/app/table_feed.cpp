#include "app/table_feed.h"

#include <QMetaObject>
#include <QScrollBar>
#include <QTreeView>

#include <utility>

namespace ferrowick::app {

TableFeed::TableFeed(QTreeView* view, const QStringList& headers,
                     std::unique_ptr<ui::TableStore> store)
    : QObject(view),
      store_(store ? std::move(store)
                   : std::make_unique<ui::TableStore>(static_cast<int>(headers.size()))),
      view_(view),
      model_(new TableModel(*store_, headers, this)) {
  view_->setModel(model_);
  batch_timer_.setSingleShot(true);
  connect(&batch_timer_, &QTimer::timeout, this, [this] { Refresh(); });
  // Only the operator moves the bar outside this feed's own scrolls (rows
  // are never taken away, so the view itself never moves it back).
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { OnScrolled(value); });
  store_->SetChangeListener([this] { RequestBatch(); });
}

void TableFeed::RequestScroll(int row) {
  scroll_row_.store(row);
  RequestBatch();
}

void TableFeed::RequestBatch() {
  if (batch_posted_.exchange(true)) return;
  QMetaObject::invokeMethod(this, [this] { OnBatchDue(); }, Qt::QueuedConnection);
}

void TableFeed::OnBatchDue() {
  if (batch_timer_.isActive()) return;
  const auto since = std::chrono::steady_clock::now() - last_batch_;
  if (since >= kBatchInterval) {
    Refresh();
  } else {
    batch_timer_.start(std::chrono::duration_cast<std::chrono::milliseconds>(kBatchInterval - since));
  }
}

void TableFeed::Refresh() {
  // Cleared first: a change that lands after the store is read asks anew.
  batch_posted_.store(false);
  batch_timer_.stop();
  last_batch_ = std::chrono::steady_clock::now();
  model_->ShowChanges();
  const int row = scroll_row_.exchange(-1);
  if (row < 0 || row >= model_->rowCount() || !following_) return;
  scrolling_ = true;
  view_->scrollTo(model_->index(row, 0));
  scrolling_ = false;
}

void TableFeed::OnScrolled(int) {
  if (scrolling_) return;
  following_ = AtBottom();
}

bool TableFeed::AtBottom() const {
  const QScrollBar* bar = view_->verticalScrollBar();
  return bar->value() >= bar->maximum();
}

}  // namespace ferrowick::app
