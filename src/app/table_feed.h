// Keeping a report view in step with its table store. Any thread changes the
// store and asks for scrolls; the view hears of them in batches on the
// window's thread: the first change after a batch asks for the next one, and
// batches are at least kBatchInterval apart, so a scrape that sets thousands
// of cells a second costs the window a few layouts and repaints a second.
//
// Scrolling to the newest row is batched the same way: of the rows asked for
// since the last batch only the last one is scrolled to. While the operator
// has scrolled the view away from its bottom, it is left where they put it;
// once they scroll back to the bottom, it follows again.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

#include "app/table_model.h"
#include "ui/table_store.h"

class QTreeView;

namespace ferrowick::app {

class TableFeed : public QObject {
 public:
  static constexpr std::chrono::milliseconds kBatchInterval{50};

  // `store` (a new store of `headers.size()` columns when none is given)
  // shown in `view` (which gets the model and owns this feed). Made on the
  // window's thread.
  TableFeed(QTreeView* view, const QStringList& headers,
            std::unique_ptr<ui::TableStore> store = nullptr);

  ui::TableStore& Store() { return *store_; }
  TableModel* Model() const { return model_; }

  // From any thread: scroll to `row` with the next batch.
  void RequestScroll(int row);

  // On the window's thread: shows the view every change so far now.
  void Refresh();

 private:
  void RequestBatch();  // any thread
  void OnBatchDue();    // the window's thread
  void OnScrolled(int value);
  bool AtBottom() const;

  std::unique_ptr<ui::TableStore> store_;
  QTreeView* view_;
  TableModel* model_;
  QTimer batch_timer_;
  std::chrono::steady_clock::time_point last_batch_{};
  std::atomic<bool> batch_posted_ = false;
  std::atomic<int> scroll_row_ = -1;  // -1: no scroll asked for
  bool following_ = true;             // the view follows the newest row
  bool scrolling_ = false;            // a scroll of this feed's own is running
};

}  // namespace ferrowick::app
