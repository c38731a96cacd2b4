#include "skin/pe/pe_loader.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "skin/pe/image_memory.h"
#include "skin/pe/pe_format.h"
#include "skin/pe/pe_headers.h"

namespace ferrowick::skin {
namespace {

// The most names an export table can have: each leads through a 16-bit ordinal.
constexpr std::uint64_t kMaxExportNames = 0x10000;

using pe::Bytes;
using pe::ImageHeaders;

#if defined(__x86_64__)
// A DLL entry point, called as Windows calls it on x86-64.
using DllEntry = int(__attribute__((ms_abi)) *)(void* instance, std::uint32_t reason,
                                                void* reserved);
#endif

bool EntryRunsHere(const MemoryModule& module) {
#if defined(__x86_64__)
  return module.pe32_plus && module.machine == pe::kMachineAmd64;
#else
  (void)module;
  return false;
#endif
}

int CallEntry(const MemoryModule& module, std::uint32_t reason) {
#if defined(__x86_64__)
  auto entry = reinterpret_cast<DllEntry>(module.code_base + module.entry_point);
  return entry(module.code_base, reason, nullptr);
#else
  (void)module;
  (void)reason;
  return 0;
#endif
}

// Records `access` for every page that [rva, rva + size) touches.
void SetPageAccess(MemoryModule& module, std::uint64_t rva, std::uint64_t size,
                   std::uint8_t access) {
  if (size == 0) return;
  const std::size_t first = rva / module.page_size;
  const std::size_t last =
      std::min<std::uint64_t>((rva + size - 1) / module.page_size, module.page_access.size() - 1);
  for (std::size_t page = first; page <= last; ++page) module.page_access[page] = access;
}

bool PagesAllow(const MemoryModule& module, std::uint64_t rva, std::uint64_t size,
                std::uint8_t access) {
  if (rva > module.image_size || size > module.image_size - rva) return false;
  if (size == 0) return true;
  for (std::size_t page = rva / module.page_size; page <= (rva + size - 1) / module.page_size;
       ++page) {
    if ((module.page_access[page] & access) != access) return false;
  }
  return true;
}

// The fields of section `index`, read from the file's own section table: the
// copy in the mapping may be overwritten by a section's data or made
// unreadable by an earlier section's protection.
struct Section {
  std::uint64_t header;  // offset of its header in the image
  std::uint32_t virtual_address;
  std::uint32_t raw_size;
  std::uint32_t raw_pointer;
  std::uint32_t characteristics;
};
Section ReadSection(const Bytes& file, const ImageHeaders& h, std::size_t index) {
  Section s;
  s.header = h.section_table_offset + index * pe::kSectionHeaderSize;  // inside SizeOfHeaders
  s.virtual_address = *file.U32(s.header + pe::kSectionVirtualAddress);
  s.raw_size = *file.U32(s.header + pe::kSectionSizeOfRawData);
  s.raw_pointer = *file.U32(s.header + pe::kSectionPointerToRawData);
  s.characteristics = *file.U32(s.header + pe::kSectionCharacteristics);
  return s;
}

// Copies each section's raw data, or zero-fills SectionAlignment bytes (up to
// the end of the image) for a section without any, and stores the low 32 bits
// of the section's address in its header's Misc field. A section placed outside
// the image, or whose raw data lies outside the file, fails the load.
bool CopySections(MemoryModule& module, const ImageHeaders& h, const Bytes& file) {
  const Bytes mapped(module.code_base, module.image_size);
  for (std::size_t i = 0; i < h.section_count; ++i) {
    const Section s = ReadSection(file, h, i);
    if (s.virtual_address >= module.image_size) return false;
    unsigned char* dest = module.code_base + s.virtual_address;
    if (s.raw_size == 0) {
      if (h.section_alignment > 0) {
        const std::size_t fill =
            std::min<std::uint64_t>(h.section_alignment, module.image_size - s.virtual_address);
        std::memset(dest, 0, fill);
      }
    } else {
      if (!file.Contains(s.raw_pointer, s.raw_size)) return false;
      if (!mapped.Contains(s.virtual_address, s.raw_size)) return false;
      std::memcpy(dest, file.data() + s.raw_pointer, s.raw_size);
    }
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(dest));
    std::memcpy(module.code_base + s.header + pe::kSectionMisc, &address, sizeof address);
  }
  return true;
}

// Moves every HIGHLOW and DIR64 fixup by the distance between the mapping and
// the preferred base. A block's size below its own header, or past the
// directory, is damage: it would loop forever or read outside.
bool Relocate(MemoryModule& module, const ImageHeaders& h) {
  const auto base = reinterpret_cast<std::uint64_t>(module.code_base);
  if (base == h.image_base) return true;
  if (h.characteristics & pe::kFileRelocsStripped) return false;
  const pe::DataDirectory dir = h.directories[pe::kDirectoryBaseReloc];
  if (dir.size == 0) return true;
  const Bytes mapped(module.code_base, module.image_size);
  if (!mapped.Contains(dir.rva, dir.size)) return false;
  const std::uint64_t delta = base - h.image_base;
  const std::uint64_t end = std::uint64_t{dir.rva} + dir.size;
  std::uint64_t block = dir.rva;
  while (block + pe::kRelocBlockHeaderSize <= end) {
    const std::uint32_t page_rva = *mapped.U32(block);
    const std::uint32_t block_size = *mapped.U32(block + 4);
    if (page_rva == 0) break;
    if (block_size < pe::kRelocBlockHeaderSize || block_size > end - block) return false;
    const std::uint32_t entries = (block_size - pe::kRelocBlockHeaderSize) / 2;
    for (std::uint32_t k = 0; k < entries; ++k) {
      const std::uint16_t entry = *mapped.U16(block + pe::kRelocBlockHeaderSize + 2 * k);
      const std::uint64_t target = std::uint64_t{page_rva} + (entry & 0x0FFF);
      switch (entry >> 12) {
        case pe::kRelBasedHighLow: {
          if (!mapped.Contains(target, 4)) return false;
          const auto value = static_cast<std::uint32_t>(*mapped.U32(target) + delta);
          std::memcpy(module.code_base + target, &value, sizeof value);
          break;
        }
        case pe::kRelBasedDir64: {
          if (!mapped.Contains(target, 8)) return false;
          const std::uint64_t value = *mapped.U64(target) + delta;
          std::memcpy(module.code_base + target, &value, sizeof value);
          break;
        }
        default:
          break;  // ABSOLUTE padding and the types this loader does not apply
      }
    }
    block += block_size;
  }
  return true;
}

// Resolves one import table entry; 0 when the function is missing or the
// entry is damaged.
std::uintptr_t ResolveThunk(const MemoryModule& module, const Bytes& mapped,
                            LibraryTable::Handle library, std::uint64_t entry) {
  const std::uint64_t ordinal_flag = module.pe32_plus ? pe::kOrdinalFlag64 : pe::kOrdinalFlag32;
  if (entry & ordinal_flag) {
    return module.library_table->Function(library, static_cast<std::uint16_t>(entry & 0xFFFF));
  }
  const std::uint64_t hint_name = entry & 0x7FFFFFFF;
  const std::optional<std::string_view> name = mapped.CString(hint_name + 2);  // past the hint
  if (!name) return 0;
  return module.library_table->Function(library, *name);
}

// Loads every imported library from the table and fills the address table
// entry by entry.
bool ResolveImports(MemoryModule& module, const ImageHeaders& h) {
  const pe::DataDirectory dir = h.directories[pe::kDirectoryImport];
  if (dir.size == 0) return true;
  const Bytes mapped(module.code_base, module.image_size);
  const std::size_t width = module.pe32_plus ? 8 : 4;
  for (std::uint64_t descriptor = dir.rva; mapped.Contains(descriptor, pe::kImportDescriptorSize);
       descriptor += pe::kImportDescriptorSize) {
    const std::uint32_t name_rva = *mapped.U32(descriptor + pe::kImportName);
    if (name_rva == 0) break;
    const std::optional<std::string_view> name = mapped.CString(name_rva);
    if (!name) return false;
    const LibraryTable::Handle library = module.library_table->Load(*name);
    if (library == 0) return false;
    module.libraries.push_back(library);

    const std::uint32_t original = *mapped.U32(descriptor + pe::kImportOriginalFirstThunk);
    const std::uint32_t first = *mapped.U32(descriptor + pe::kImportFirstThunk);
    const std::uint64_t lookup = original != 0 ? original : first;
    for (std::uint64_t i = 0;; ++i) {
      const std::uint64_t lookup_at = lookup + i * width;
      const std::uint64_t address_at = first + i * width;
      if (!mapped.Contains(lookup_at, width) || !mapped.Contains(address_at, width)) return false;
      const std::uint64_t entry =
          module.pe32_plus ? *mapped.U64(lookup_at) : *mapped.U32(lookup_at);
      if (entry == 0) break;
      const std::uintptr_t function = ResolveThunk(module, mapped, library, entry);
      if (function == 0) return false;
      if (module.pe32_plus) {
        const std::uint64_t value = function;
        std::memcpy(module.code_base + address_at, &value, width);
      } else {
        if (function > 0xFFFFFFFFu) return false;  // a 32-bit table cannot hold it
        const auto value = static_cast<std::uint32_t>(function);
        std::memcpy(module.code_base + address_at, &value, width);
      }
    }
  }
  return true;
}

Protection SectionProtection(std::uint32_t characteristics, std::uint8_t* access) {
  static constexpr Protection kTable[8] = {
      Protection::kNoAccess,    Protection::kWriteCopy,        Protection::kReadOnly,
      Protection::kReadWrite,   Protection::kExecute,          Protection::kExecuteWriteCopy,
      Protection::kExecuteRead, Protection::kExecuteReadWrite,
  };
  const bool execute = characteristics & pe::kScnMemExecute;
  const bool read = characteristics & pe::kScnMemRead;
  const bool write = characteristics & pe::kScnMemWrite;
  // Write-copy pages are readable too.
  *access = static_cast<std::uint8_t>((read || write ? kPageRead : 0) | (write ? kPageWrite : 0) |
                                      (execute ? kPageExecute : 0));
  return kTable[execute * 4 + read * 2 + write];
}

// Gives each section the protection its flags ask for, or decommits it when
// it is discardable. The size is SizeOfRawData, or for a section without raw
// data the optional header's size of (un)initialised data, clamped to the
// image. The not-cached flag has no counterpart here and is ignored.
bool FinalizeSections(MemoryModule& module, const ImageHeaders& h, const Bytes& file) {
  for (std::size_t i = 0; i < h.section_count; ++i) {
    const Section s = ReadSection(file, h, i);
    std::uint64_t size = s.raw_size;
    if (size == 0) {
      if (s.characteristics & pe::kScnCntInitializedData) {
        size = h.size_of_initialized_data;
      } else if (s.characteristics & pe::kScnCntUninitializedData) {
        size = h.size_of_uninitialized_data;
      }
    }
    if (size == 0 || s.virtual_address >= module.image_size) continue;
    size = std::min<std::uint64_t>(size, module.image_size - s.virtual_address);
    void* address = module.code_base + s.virtual_address;
    if (s.characteristics & pe::kScnMemDiscardable) {
      if (!DecommitImagePages(address, size)) return false;
      SetPageAccess(module, s.virtual_address, size, 0);
      continue;
    }
    std::uint8_t access = 0;
    const Protection protection = SectionProtection(s.characteristics, &access);
    if (!ProtectImagePages(address, size, protection)) return false;
    SetPageAccess(module, s.virtual_address, size, access);
  }
  return true;
}

// Calls the entry point with DLL_PROCESS_ATTACH. An entry point that cannot
// run here or does not lie on an executable page of the image fails the load
// rather than crash it.
bool AttachEntryPoint(MemoryModule& module) {
  if (module.entry_point == 0) return true;
  if (!EntryRunsHere(module) || !PagesAllow(module, module.entry_point, 1, kPageExecute)) {
    return false;
  }
  if (CallEntry(module, pe::kDllProcessAttach) == 0) return false;
  module.initialized = true;
  return true;
}

// True when the NUL-terminated text at `rva` is exactly `name`, read only
// from readable pages and never further than `name` and its NUL.
bool ReadableNameEquals(const MemoryModule& module, std::uint64_t rva, std::string_view name) {
  if (!PagesAllow(module, rva, name.size() + 1, kPageRead)) return false;
  const unsigned char* text = module.code_base + rva;
  return std::memcmp(text, name.data(), name.size()) == 0 && text[name.size()] == 0;
}

template <typename T>
std::optional<T> ReadableValue(const MemoryModule& module, std::uint64_t rva) {
  if (!PagesAllow(module, rva, sizeof(T), kPageRead)) return std::nullopt;
  return Bytes(module.code_base, module.image_size).Read<T>(rva);
}

}  // namespace

void FreeModule(MemoryModule* module) {
  if (module == nullptr) return;
  if (module->initialized) {
    CallEntry(*module, pe::kDllProcessDetach);
    module->initialized = false;
  }
  for (LibraryTable::Handle library : module->libraries) module->library_table->Free(library);
  module->libraries.clear();
  ReleaseImageRange(module->code_base, module->image_size);
  delete module;
}

ModulePtr LoadModuleFromMemory(const void* image, std::size_t size, LibraryTable* libraries) {
  if (image == nullptr) return nullptr;
  const Bytes file(image, size);
  const std::optional<ImageHeaders> h = pe::ReadImageHeaders(file);
  if (!h) return nullptr;

  const bool below_4gb = !h->pe32_plus;  // a PE32 image holds 32-bit addresses
  void* base = nullptr;
  if (h->image_base != 0) {
    base =
        ReserveImageRange(static_cast<std::uintptr_t>(h->image_base), h->size_of_image, below_4gb);
  }
  if (base == nullptr) base = ReserveImageRange(0, h->size_of_image, below_4gb);
  if (base == nullptr) return nullptr;

  ModulePtr module(new MemoryModule);
  module->code_base = static_cast<unsigned char*>(base);
  module->image_size = h->size_of_image;
  module->pe32_plus = h->pe32_plus;
  module->machine = h->machine;
  module->entry_point = h->entry_point;
  module->export_rva = h->directories[pe::kDirectoryExport].rva;
  module->export_size = h->directories[pe::kDirectoryExport].size;
  module->library_table = libraries != nullptr ? libraries : &LibraryTable::Process();
  module->page_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  module->page_access.assign((h->size_of_image + module->page_size - 1) / module->page_size, 0);

  if (!CommitImagePages(base, h->size_of_image)) return nullptr;
  SetPageAccess(*module, 0, h->size_of_image, kPageRead | kPageWrite);
  std::memcpy(base, image, h->size_of_headers);
  module->headers = module->code_base + h->nt_offset;
  const std::uint64_t new_base = reinterpret_cast<std::uintptr_t>(base);
  std::memcpy(module->code_base + h->ImageBaseOffset(), &new_base, h->pe32_plus ? 8 : 4);

  if (!CopySections(*module, *h, file)) return nullptr;
  if (!Relocate(*module, *h)) return nullptr;
  if (!ResolveImports(*module, *h)) return nullptr;
  if (!FinalizeSections(*module, *h, file)) return nullptr;
  if (!AttachEntryPoint(*module)) return nullptr;
  return module;
}

void* FindExport(const MemoryModule& module, std::string_view name) {
  if (module.export_size == 0) return nullptr;
  const std::uint64_t dir = module.export_rva;
  const auto functions = ReadableValue<std::uint32_t>(module, dir + pe::kExportNumberOfFunctions);
  const auto names = ReadableValue<std::uint32_t>(module, dir + pe::kExportNumberOfNames);
  const auto function_table =
      ReadableValue<std::uint32_t>(module, dir + pe::kExportAddressOfFunctions);
  const auto name_table = ReadableValue<std::uint32_t>(module, dir + pe::kExportAddressOfNames);
  const auto ordinal_table =
      ReadableValue<std::uint32_t>(module, dir + pe::kExportAddressOfNameOrdinals);
  if (!functions || !names || !function_table || !name_table || !ordinal_table) return nullptr;
  if (*functions == 0 || *names == 0) return nullptr;
  // Each name leads through a 16-bit ordinal, so a table of more names than
  // that can address is damaged; both name tables must lie in readable pages.
  // This bounds the walk however large the image claims to be.
  if (*names > kMaxExportNames) return nullptr;
  if (!PagesAllow(module, *name_table, 4ull * *names, kPageRead) ||
      !PagesAllow(module, *ordinal_table, 2ull * *names, kPageRead)) {
    return nullptr;
  }

  for (std::uint64_t i = 0; i < *names; ++i) {
    const auto name_rva = ReadableValue<std::uint32_t>(module, *name_table + 4 * i);
    if (!name_rva || !ReadableNameEquals(module, *name_rva, name)) continue;
    const auto index = ReadableValue<std::uint16_t>(module, *ordinal_table + 2 * i);
    if (!index || *index >= *functions) return nullptr;
    const auto function_rva = ReadableValue<std::uint32_t>(module, *function_table + 4ull * *index);
    if (!function_rva || *function_rva == 0 || *function_rva >= module.image_size) return nullptr;
    // An address inside the export directory is a forwarder text, not code.
    if (*function_rva >= dir && *function_rva < dir + module.export_size) return nullptr;
    return module.code_base + *function_rva;
  }
  return nullptr;
}

}  // namespace ferrowick::skin
