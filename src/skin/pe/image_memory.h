// Address space for an image mapped from memory, over mmap/mprotect: reserve
// a range (at a wanted address or anywhere), commit pages read-write, change
// their protection, decommit and release them. Ranges that do not start or
// end on a page boundary cover every page they touch.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferrowick::skin {

// Page protections an image's sections ask for.
enum class Protection {
  kNoAccess,
  kReadOnly,
  kReadWrite,
  kWriteCopy,  // a private mapping is always copy-on-write: read-write
  kExecute,
  kExecuteRead,
  kExecuteReadWrite,
  kExecuteWriteCopy,
};

// Reserves `size` bytes of inaccessible address space at exactly `address`,
// or anywhere when `address` is 0. With `below_4gb` the range must end below
// 4 GiB (32-bit images). Null on failure.
void* ReserveImageRange(std::uintptr_t address, std::size_t size, bool below_4gb);

// Makes [address, address + size) readable and writable. False on failure.
bool CommitImagePages(void* address, std::size_t size);

// Applies `protection` to [address, address + size). False on failure.
bool ProtectImagePages(void* address, std::size_t size, Protection protection);

// Drops the contents of [address, address + size) and makes it inaccessible.
bool DecommitImagePages(void* address, std::size_t size);

// Releases a whole range returned by ReserveImageRange.
void ReleaseImageRange(void* address, std::size_t size);

// Ranges reserved and released so far in this process, so that tests can see
// that a refused image allocated nothing or gave back all it took.
struct ImageRangeCounts {
  long reserved = 0;
  long released = 0;
};
ImageRangeCounts ImageRangeCountsSoFar();

}  // namespace ferrowick::skin
