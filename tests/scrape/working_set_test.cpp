// The working-set trim at the start of a run: the process's first run hands
// the free heap back; at a later run the free heap an earlier run left is
// kept up to a bound for the run's own rows, and handed back beyond it.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <vector>

#include "scrape/run_log.h"

namespace ferrowick::scrape {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FERROWICK_TEST_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FERROWICK_TEST_SANITIZED_HEAP 1
#endif
#endif

TEST(TrimsFreeHeap, AtTheFirstRunAlwaysLaterOnlyBeyondTheBound) {
  struct Case {
    std::size_t free_bytes;
    bool after_earlier_run;
    bool trims;
  };
  const Case cases[] = {
      {0, false, true},
      {std::size_t{15} << 20, false, true},
      {kKeptFreeHeapBytes + 1, false, true},
      {0, true, false},
      {std::size_t{15} << 20, true, false},
      {kKeptFreeHeapBytes, true, false},
      {kKeptFreeHeapBytes + 1, true, true},
      {std::size_t{1} << 30, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimsFreeHeap(c.free_bytes, c.after_earlier_run), c.trims)
        << c.free_bytes << " " << c.after_earlier_run;
  }
}

// The resident bytes of this process.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Frees `bytes` of written 30 KB blocks (the size of an article's row texts,
// below the size glibc maps on its own) while a block allocated after them
// keeps the heap's top from shrinking by itself. Returns that block.
std::unique_ptr<char[]> LeaveFreeHeap(std::size_t bytes) {
  constexpr std::size_t kBlock = 30 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(bytes / kBlock + 1);
  for (std::size_t held = 0; held < bytes; held += kBlock) {
    blocks.emplace_back(new char[kBlock]);
    for (std::size_t i = 0; i < kBlock; i += 512) blocks.back()[i] = 1;
  }
  // No free block of this size lies below the blocks: it comes from the top.
  auto pin = std::make_unique<char[]>(kBlock);
  blocks.clear();
  return pin;
}

TEST(TrimWorkingSet, HandsBackAFreeHeapBeyondTheBound) {
#ifdef FERROWICK_TEST_SANITIZED_HEAP
  GTEST_SKIP() << "the sanitizer's allocator owns the heap";
#else
  TrimWorkingSet();  // the process's first run, if it is one
  const auto pin = LeaveFreeHeap(kKeptFreeHeapBytes + (std::size_t{16} << 20));
  ASSERT_GT(mallinfo2().fordblks, kKeptFreeHeapBytes);
  const std::size_t before = ResidentBytes();
  TrimWorkingSet();
  EXPECT_GT(before, ResidentBytes() + (kKeptFreeHeapBytes / 2));
#endif
}

TEST(TrimWorkingSet, KeepsAFreeHeapWithinTheBound) {
#ifdef FERROWICK_TEST_SANITIZED_HEAP
  GTEST_SKIP() << "the sanitizer's allocator owns the heap";
#else
  TrimWorkingSet();  // the process's first run, if it is one
  const auto pin = LeaveFreeHeap(std::size_t{8} << 20);
  ASSERT_LE(mallinfo2().fordblks, kKeptFreeHeapBytes);
  const std::size_t free_before = mallinfo2().fordblks;
  const std::size_t before = ResidentBytes();
  TrimWorkingSet();
  // Nothing was handed back: the free blocks are still resident, for the
  // run's rows to take again without a page fault.
  EXPECT_GE(ResidentBytes() + (std::size_t{1} << 20), before);
  EXPECT_GT(free_before, std::size_t{7} << 20);
#endif
}

}  // namespace
}  // namespace ferrowick::scrape
