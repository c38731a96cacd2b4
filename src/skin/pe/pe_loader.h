// A loader for Windows PE images (DLLs) held in memory: maps the image's
// sections into the process, applies base relocations, resolves its imports
// through a LibraryTable, protects each section as its flags ask and calls
// its entry point. Every offset, count and size read from the image is
// checked against the image's bytes and against SizeOfImage, so a damaged
// image is refused instead of read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "skin/pe/library_table.h"

namespace ferrowick::skin {

// One image mapped from memory.
struct MemoryModule {
  unsigned char* headers = nullptr;             // the copied PE headers ("PE\0\0") in the mapping
  unsigned char* code_base = nullptr;           // where the image is mapped
  std::vector<LibraryTable::Handle> libraries;  // imported libraries, in load order
  bool initialized = false;                     // the entry point accepted the attach call

  std::size_t image_size = 0;  // SizeOfImage
  bool pe32_plus = false;
  std::uint16_t machine = 0;
  std::uint32_t export_rva = 0;  // export data directory
  std::uint32_t export_size = 0;
  std::uint32_t entry_point = 0;  // RVA; 0 for none
  LibraryTable* library_table = nullptr;
  // Access of each page of the mapping as last set (kPageRead | kPageWrite |
  // kPageExecute), so that lookups never touch a page that would fault.
  std::vector<std::uint8_t> page_access;
  std::size_t page_size = 0;
};
inline constexpr std::uint8_t kPageRead = 1;
inline constexpr std::uint8_t kPageWrite = 2;
inline constexpr std::uint8_t kPageExecute = 4;

// Releases a module in this order: when initialized, its entry point is called
// with DLL_PROCESS_DETACH; every imported library is freed; the mapping is
// released; the record is deleted. Null does nothing.
void FreeModule(MemoryModule* module);

struct ModuleDeleter {
  void operator()(MemoryModule* module) const { FreeModule(module); }
};
using ModulePtr = std::unique_ptr<MemoryModule, ModuleDeleter>;

// Maps the PE image of `size` bytes at `image`. Steps, each of which fails
// the load when the image is damaged or a resource is missing:
//  1. "MZ", e_lfanew, "PE\0\0", a PE32 or PE32+ optional header and a section
//     table that lie inside `size` and inside SizeOfHeaders; nothing is
//     allocated before these checks pass.
//  2. SizeOfImage bytes of address space at the preferred ImageBase, or
//     anywhere when that is taken (below 4 GiB for a PE32 image).
//  3. The headers and every section's raw data copied in; a section without
//     raw data gets SectionAlignment zero bytes.
//  4. When mapped away from ImageBase: HIGHLOW (32-bit) and DIR64 (64-bit)
//     relocations moved by the difference; an image whose relocations were
//     stripped is refused.
//  5. Imports by name or ordinal from `libraries` (the process table when
//     null); a library or function that is not there fails the load.
//  6. Section protections from their execute/read/write flags; discardable
//     sections are decommitted.
//  7. The entry point, when there is one, called with (code base,
//     DLL_PROCESS_ATTACH, null) in the Microsoft x64 convention; a refusal (0)
//     fails the load. Only an x86-64 PE32+ image's entry point can run here;
//     any other image that has one is refused.
// On failure everything taken is given back (see FreeModule) and the result
// is null.
ModulePtr LoadModuleFromMemory(const void* image, std::size_t size,
                               LibraryTable* libraries = nullptr);

// Address of the export named exactly `name` (byte for byte, case-sensitive);
// null when the image exports nothing, has no such name, its ordinal is out of
// range, or the export is forwarded to another library. Lookup by ordinal is
// not offered.
//   FindExport(m, "SkinH_AttachRes") != nullptr, FindExport(m, "skinh_attachres") == nullptr
void* FindExport(const MemoryModule& module, std::string_view name);

}  // namespace ferrowick::skin
