// Builds small synthetic PE32 and PE32+ DLL images for the loader's tests:
// code, data, an uninitialised section without raw data, imports, exports and
// absolute pointers with their base relocations, each section at a fixed RVA.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace ferrowick::skin::testing {

// Fixed section places; each section's contents must fit in one 4 KiB page.
inline constexpr std::uint32_t kTextRva = 0x1000;   // .text: execute, read
inline constexpr std::uint32_t kDataRva = 0x2000;   // .data: read, write
inline constexpr std::uint32_t kBssRva = 0x3000;    // .bss: read, write, no raw data
inline constexpr std::uint32_t kIdataRva = 0x4000;  // .idata: read, write
inline constexpr std::uint32_t kEdataRva = 0x5000;  // .edata: read
inline constexpr std::uint32_t kRelocRva = 0x6000;  // .reloc: read, discardable
inline constexpr std::uint32_t kImageSize = 0x7000;
inline constexpr std::uint32_t kSizeOfHeaders = 0x400;

struct ImportEntry {
  std::string library;
  std::vector<std::variant<std::string, std::uint16_t>> functions;  // a name or an ordinal
};

struct ExportEntry {
  std::string name;
  std::uint32_t rva;
};

// An absolute address of `target_rva` written at `slot_rva`, with its fixup.
struct PointerFixup {
  std::uint32_t slot_rva;
  std::uint32_t target_rva;
};

struct ImageLayout {
  bool pe32_plus = true;
  std::uint64_t image_base = 0x180000000;
  std::vector<std::uint8_t> code;  // .text
  std::vector<std::uint8_t> data;  // .data
  std::uint32_t bss_size = 0;      // .bss; 0 leaves it out
  std::vector<PointerFixup> pointers;
  std::vector<ImportEntry> imports;
  std::vector<ExportEntry> exports;
  std::uint32_t entry_point = 0;
  bool relocs_stripped = false;  // sets the file header flag and leaves .reloc out
};

struct BuiltImage {
  std::vector<std::uint8_t> bytes;
  std::uint32_t nt_offset = 0;
  std::uint32_t optional_offset = 0;
  std::uint32_t section_table_offset = 0;
  std::vector<std::string> section_names;  // in table order

  // File offset of the header of the section called `name`.
  std::uint32_t SectionHeader(const std::string& name) const;
  // File offset of the raw data of the section called `name`.
  std::uint32_t SectionRaw(const std::string& name) const;

  std::uint32_t U32(std::uint32_t offset) const {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  }
  void Put16(std::uint32_t offset, std::uint16_t v) { std::memcpy(bytes.data() + offset, &v, 2); }
  void Put32(std::uint32_t offset, std::uint32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }
};

// RVA of the address-table slot of function `function` of import `library`.
std::uint32_t ImportSlotRva(const ImageLayout& layout, std::size_t library, std::size_t function);

BuiltImage BuildImage(const ImageLayout& layout);

// x86-64 `jmp qword ptr [rip + disp32]` at `at_rva` that jumps through the
// address held at `slot_rva`: a tail call into an imported function.
std::vector<std::uint8_t> JumpThroughSlot(std::uint32_t at_rva, std::uint32_t slot_rva);

// A preferred base at which `size` bytes are free right now (found by mapping
// and unmapping), 64 KiB aligned; below 2 GiB when `low`.
std::uint64_t FreeBase(std::size_t size, bool low);

}  // namespace ferrowick::skin::testing
