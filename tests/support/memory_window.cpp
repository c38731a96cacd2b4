#include "support/memory_window.h"

#include "account/rule_form.h"
#include "scrape/rules.h"

namespace ferrowick::testing {

MemoryWindow::MemoryWindow() { account::ShowRules(*this, scrape::Rules()); }

void MemoryWindow::MessageBox(const text::Text& message, const text::Text& caption) {
  std::function<void(const ShownMessage&)> handler;
  ShownMessage shown{message, caption};
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(shown);
    // Copied here and called after the lock is released, so the handler can itself call
    // Messages(), which already includes this message.
    handler = on_message_;
  }
  if (handler) handler(shown);
}

std::vector<MemoryWindow::ShownMessage> MemoryWindow::Messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

void MemoryWindow::SetProgress(int done, int total) {
  std::lock_guard lock(mutex_);
  progress_.emplace_back(done, total);
}

std::vector<std::pair<int, int>> MemoryWindow::Progress() {
  std::lock_guard lock(mutex_);
  return progress_;
}

void MemoryWindow::OnMessageBox(std::function<void(const ShownMessage&)> handler) {
  std::lock_guard lock(mutex_);
  on_message_ = std::move(handler);
}

}  // namespace ferrowick::testing
