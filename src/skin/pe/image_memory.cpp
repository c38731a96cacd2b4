/*
 * Carries out the reserve, commit, protect and decommit steps of image loading with mmap, mprotect
 * and madvise. A range starts as a PROT_NONE mapping, so touching it faults until CommitImagePages
 * or ProtectImagePages opens pages in it. Those two and DecommitImagePages round outward to whole
 * pages, so when two sections share a page, the protection applied last holds for both. Only the
 * two counters are kept here; the caller must remember each range's address and size for its
 * release.
 */
#include "skin/pe/image_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

namespace ferrowick::skin {
namespace {

std::atomic<long> reserved_count{0};
std::atomic<long> released_count{0};

std::uintptr_t PageSize() {
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return page;
}

// The page-aligned range that covers every page [address, address + size)
// touches.
struct PageSpan {
  void* start;
  std::size_t length;
};
// The masks rely on the page size being a power of two. With 4096-byte pages, address 0x1FF0 and
// size 0x20 give start 0x1000 and length 0x2000, since the bytes straddle two pages.
PageSpan Pages(void* address, std::size_t size) {
  const std::uintptr_t page = PageSize();
  const auto begin = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
  const std::uintptr_t end =
      (reinterpret_cast<std::uintptr_t>(address) + size + page - 1) & ~(page - 1);
  return {reinterpret_cast<void*>(begin), end - begin};
}

int ProtFlags(Protection protection) {
  switch (protection) {
    case Protection::kNoAccess:
      return PROT_NONE;
    case Protection::kReadOnly:
      return PROT_READ;
    case Protection::kReadWrite:
    case Protection::kWriteCopy:
      return PROT_READ | PROT_WRITE;
    case Protection::kExecute:
      return PROT_EXEC;
    case Protection::kExecuteRead:
      return PROT_EXEC | PROT_READ;
    case Protection::kExecuteReadWrite:
    case Protection::kExecuteWriteCopy:
      return PROT_EXEC | PROT_READ | PROT_WRITE;
  }
  return PROT_NONE;
}

}  // namespace

void* ReserveImageRange(std::uintptr_t address, std::size_t size, bool below_4gb) {
  if (size == 0) return nullptr;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  if (address != 0) {
    if (address % PageSize() != 0) return nullptr;
    // Unlike MAP_FIXED, this fails when something is already mapped there instead of silently
    // replacing it.
    flags |= MAP_FIXED_NOREPLACE;
  }
#if defined(__x86_64__) && defined(MAP_32BIT)
  if (address == 0 && below_4gb) flags |= MAP_32BIT;  // the first 2 GiB
#endif
  void* mapped = mmap(reinterpret_cast<void*>(address), size, PROT_NONE, flags, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
  // Old kernels treat MAP_FIXED_NOREPLACE as a hint and may map elsewhere.
  const bool misplaced = address != 0 && begin != address;
  // A range ending exactly at 4 GiB passes, as its last byte is still below; the second test
  // catches a sum that wraps around.
  const bool too_high =
      below_4gb && (begin + size > (std::uintptr_t{1} << 32) || begin + size < begin);
  if (misplaced || too_high) {
    munmap(mapped, size);
    return nullptr;
  }
  reserved_count.fetch_add(1, std::memory_order_relaxed);
  return mapped;
}

bool CommitImagePages(void* address, std::size_t size) {
  return ProtectImagePages(address, size, Protection::kReadWrite);
}

bool ProtectImagePages(void* address, std::size_t size, Protection protection) {
  const PageSpan span = Pages(address, size);
  return mprotect(span.start, span.length, ProtFlags(protection)) == 0;
}

bool DecommitImagePages(void* address, std::size_t size) {
  const PageSpan span = Pages(address, size);
  // The contents go first, while the range stays reserved: private anonymous pages read as zeros
  // once committed again.
  if (madvise(span.start, span.length, MADV_DONTNEED) != 0) return false;
  return mprotect(span.start, span.length, PROT_NONE) == 0;
}

void ReleaseImageRange(void* address, std::size_t size) {
  if (address == nullptr) return;
  munmap(address, size);
  released_count.fetch_add(1, std::memory_order_relaxed);
}

ImageRangeCounts ImageRangeCountsSoFar() { return {reserved_count.load(), released_count.load()}; }

}  // namespace ferrowick::skin
