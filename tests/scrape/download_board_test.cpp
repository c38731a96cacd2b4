#include "scrape/download_board.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace ferrowick::scrape {
namespace {

using text::Text;

// A fetch that takes a while, answers "page:" + url and records how many
// fetches ran at once.
struct CountingFetch {
  std::atomic<int> now{0}, most{0}, calls{0};
  DownloadBoard::Fetch Function(int sleep_ms_for_first, int sleep_ms_rest) {
    // The returned function keeps a pointer to this object, which must therefore outlive the board
    // and its helpers. The tests declare it before the board, so it is destroyed after it.
    return [this, sleep_ms_for_first, sleep_ms_rest](const Text& url) {
      const int running = ++now;
      // Raises most to running without ever lowering it. A failed exchange reloads seen: with
      // running 3 and seen 2, another thread may store 4 first, and then the loop ends and 4
      // stays.
      for (int seen = most.load(); running > seen && !most.compare_exchange_weak(seen, running);) {
      }
      // The long sleep goes to whichever call gets here first, counted over all threads.
      const int n = ++calls;
      std::this_thread::sleep_for(
          std::chrono::milliseconds(n == 1 ? sleep_ms_for_first : sleep_ms_rest));
      --now;
      return "page:" + url;
    };
  }
};

// Each address is its own row number, so the expected page follows from the row: row 7 gives
// "page:7".
std::vector<Text> Urls(int n) {
  std::vector<Text> urls;
  for (int i = 0; i < n; ++i) urls.push_back(std::to_string(i));
  return urls;
}

// Without helpers Take has to download the page itself, which is why no two fetches ever overlap.
TEST(DownloadBoard, TaskAloneDownloadsOneAfterAnother) {
  CountingFetch fetch;
  DownloadBoard board(1, fetch.Function(2, 2));
  board.Open(Urls(6));
  for (int row = 0; row < 6; ++row) EXPECT_EQ(board.Take(row), "page:" + std::to_string(row));
  EXPECT_EQ(fetch.most.load(), 1);
  EXPECT_EQ(fetch.calls.load(), 6);
}

TEST(DownloadBoard, HelpersKeepWithinTheWidthAndPagesComeInRowOrder) {
  for (int width : {1, 3, 8}) {
    SCOPED_TRACE("width " + std::to_string(width));
    CountingFetch fetch;
    // The first page is slow, the rest fast: later pages arrive first and must
    // wait on the board, never more than `width` of them.
    DownloadBoard board(width, fetch.Function(60, 3));
    std::vector<std::thread> helpers;
    // The taking thread downloads too, so a width of 3 needs only two helpers, and a width of 1
    // none.
    for (int h = 1; h < width; ++h) helpers.emplace_back([&board] { board.Help(); });
    board.Open(Urls(40));
    for (int row = 0; row < 40; ++row) ASSERT_EQ(board.Take(row), "page:" + std::to_string(row));
    board.Finish();
    for (auto& helper : helpers) helper.join();
    EXPECT_LE(fetch.most.load(), width);
    if (width > 1) {
      EXPECT_GT(fetch.most.load(), 1);
    }
    EXPECT_EQ(fetch.calls.load(), 40);  // every row fetched exactly once
  }
}

TEST(DownloadBoard, HelpersReturnOnceEveryAddressIsClaimedWithoutFinish) {
  for (int width : {2, 5, 16}) {
    SCOPED_TRACE("width " + std::to_string(width));
    CountingFetch fetch;
    // Fast pages and more rows than the width: helpers keep waiting for a
    // claim freed by a take, and the last claim must send every idle one home.
    DownloadBoard board(width, fetch.Function(0, 0));
    std::vector<std::thread> helpers;
    for (int h = 1; h < width; ++h) helpers.emplace_back([&board] { board.Help(); });
    board.Open(Urls(300));
    for (int row = 0; row < 300; ++row) ASSERT_EQ(board.Take(row), "page:" + std::to_string(row));
    // The join comes before Finish on purpose: a helper that kept waiting after the last address
    // was claimed would make the test hang here.
    for (auto& helper : helpers) helper.join();
    EXPECT_EQ(fetch.calls.load(), 300);
    EXPECT_LE(fetch.most.load(), width);
    board.Finish();
  }
}

TEST(DownloadBoard, FinishReleasesHelpersThatNeverSawAnOpenBoard) {
  CountingFetch fetch;
  DownloadBoard board(4, fetch.Function(1, 1));
  std::vector<std::thread> helpers;
  for (int h = 0; h < 3; ++h) helpers.emplace_back([&board] { board.Help(); });
  // The board was never opened, so Finish alone must wake the helpers that are already waiting and
  // turn away any that have not yet entered Help.
  board.Finish();
  for (auto& helper : helpers) helper.join();
  board.Help();  // a helper that starts late returns at once
  EXPECT_EQ(fetch.calls.load(), 0);
}

TEST(DownloadBoard, FinishMidRunDropsPagesStillArriving) {
  CountingFetch fetch;
  DownloadBoard board(4, fetch.Function(30, 30));
  std::vector<std::thread> helpers;
  for (int h = 0; h < 3; ++h) helpers.emplace_back([&board] { board.Help(); });
  board.Open(Urls(100));
  EXPECT_EQ(board.Take(0), "page:0");
  // Helpers may be in the middle of a fetch at this point. They end that one and claim no more, so
  // fewer than 100 calls are made.
  board.Finish();
  for (auto& helper : helpers) helper.join();
  EXPECT_LT(fetch.calls.load(), 100);
  EXPECT_EQ(board.Take(1), "");  // nothing more after the end
}

TEST(DownloadBoard, AnArrivedPageFreesItsClaimBeforeTheTaskTakesIt) {
  for (int width : {2, 3, 8}) {
    SCOPED_TRACE("width " + std::to_string(width));
    // Row 0 is held back until the helpers have downloaded more rows than
    // the width: they must go on while the pages they left wait for the
    // task's take of row 0. Pages that kept their claims until taken would
    // stop them at `width` rows, and row 0 would give up waiting.
    const int wanted = 2 * width;
    std::mutex mutex;
    std::condition_variable more;
    int done = 0;
    bool waited_out = false;
    DownloadBoard board(width, [&](const Text& url) -> Text {
      std::unique_lock lock(mutex);
      if (url == "0") {
        waited_out =
            !more.wait_for(lock, std::chrono::seconds(60), [&] { return done >= wanted - 1; });
      } else {
        ++done;
        more.notify_all();
      }
      return "page:" + url;
    });
    std::vector<std::thread> helpers;
    for (int h = 1; h < width; ++h) helpers.emplace_back([&board] { board.Help(); });
    board.Open(Urls(40));
    for (int row = 0; row < 40; ++row) ASSERT_EQ(board.Take(row), "page:" + std::to_string(row));
    board.Finish();
    for (auto& helper : helpers) helper.join();
    EXPECT_FALSE(waited_out);
  }
}

TEST(DownloadBoard, EachPageKeepsItsOwnFailureText) {
  for (int width : {1, 3}) {
    SCOPED_TRACE(width);
    DownloadBoard board(width, [](const Text& url) {
      const bool fails = std::stoi(url) % 2 == 1;
      return FetchedPage(fails ? "" : "page:" + url, fails ? "fail:" + url : "");
    });
    std::vector<std::thread> helpers;
    for (int h = 1; h < width; ++h) helpers.emplace_back([&board] { board.Help(); });
    board.Open(Urls(20));
    for (int row = 0; row < 20; ++row) {
      // The old text shows that Take writes the failure on success as well: an even row must clear
      // it to empty.
      Text failure = "stale";
      const Text page = board.Take(row, &failure);
      const bool fails = row % 2 == 1;
      EXPECT_EQ(page, fails ? "" : "page:" + std::to_string(row));
      EXPECT_EQ(failure, fails ? "fail:" + std::to_string(row) : "");
    }
    board.Finish();
    for (auto& helper : helpers) helper.join();
  }
}

}  // namespace
}  // namespace ferrowick::scrape

namespace ferrowick::scrape {
namespace {

// An exception thrown by a fetch on a helper thread must not escape there; it is kept for its row
// and thrown again from Take(1). The rows after it can still be taken.
TEST(DownloadBoardErrors, ADownloadThatThrowsIsRethrownAtItsRowOnly) {
  struct Case {
    const char* name;
    int helpers;
  };
  // With no helpers the fetch throws on the taking thread itself; with three it may throw on any
  // of them, and the caller must see the same result.
  for (const Case c : {Case{"task alone", 0}, Case{"three helpers", 3}}) {
    SCOPED_TRACE(c.name);
    DownloadBoard board(c.helpers + 1, [](const Text& url) -> Text {
      if (url == "1") throw std::bad_alloc();
      return "page:" + url;
    });
    std::vector<std::thread> helpers;
    for (int i = 0; i < c.helpers; ++i) helpers.emplace_back([&] { board.Help(); });
    board.Open(Urls(4));
    EXPECT_EQ(board.Take(0), "page:0");
    EXPECT_THROW(board.Take(1), std::bad_alloc);
    EXPECT_EQ(board.Take(2), "page:2");
    EXPECT_EQ(board.Take(3), "page:3");
    board.Finish();
    for (std::thread& helper : helpers) helper.join();
  }
}

}  // namespace
}  // namespace ferrowick::scrape
