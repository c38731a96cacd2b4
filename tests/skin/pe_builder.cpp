/*
 * Turns an ImageLayout into the bytes of a DLL file and notes where its headers landed, so that
 * tests can patch single fields afterwards. BuildImage first writes the absolute pointers into
 * copies of the code and data, then collects the sections in ascending RVA order, with BuildIdata,
 * BuildEdata and BuildRelocs supplying the generated ones. The headers come next, because they
 * need the section count and sizes, and the raw data is appended last. ImportSlotRva repeats the
 * slot arithmetic of BuildIdata, so a change to one must be made in the other as well.
 */
#include "skin/pe_builder.h"

#include <sys/mman.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

#include "skin/pe/pe_format.h"

namespace ferrowick::skin::testing {
namespace {

namespace pe = ferrowick::skin::pe;

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kLfanew = 0x80;

// Rounds up by division, so `a` need not be a power of two but must not be 0. 0 stays 0 and 0x201
// with a step of 0x200 becomes 0x400.
std::uint32_t AlignUp(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

// Writing past the end grows the buffer with zeros, so callers may fill tables in whatever order
// suits them, and gaps read as 0. Values go out in host byte order, which matches the
// little-endian PE format on x86.
void Put(std::vector<std::uint8_t>& b, std::size_t at, const void* v, std::size_t n) {
  if (b.size() < at + n) b.resize(at + n);
  std::memcpy(b.data() + at, v, n);
}
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) { Put(b, at, &v, 2); }
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { Put(b, at, &v, 4); }
void Put64(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) { Put(b, at, &v, 8); }
void PutText(std::vector<std::uint8_t>& b, std::size_t at, const std::string& s) {
  Put(b, at, s.c_str(), s.size() + 1);
}

// One section before it has a file position. `virtual_size` is the unrounded content length, or
// the bss size where `raw` is empty; the rounding to the file alignment happens when BuildImage
// lays out the file.
struct SectionOut {
  std::string name;
  std::uint32_t rva;
  std::vector<std::uint8_t> raw;  // empty: no raw data
  std::uint32_t virtual_size;
  std::uint32_t characteristics;
};

// Lays out the section as address tables, lookup tables, descriptors, then strings. With one
// library and one function in PE32+ there are 2 entries of 8 bytes, so the lookup table starts at
// 0x10 and the descriptors at 0x20. The out parameters describe the descriptor array and the
// address tables for the data directories.
std::vector<std::uint8_t> BuildIdata(const ImageLayout& layout, std::uint32_t* dir_rva,
                                     std::uint32_t* dir_size, std::uint32_t* iat_size) {
  const std::uint32_t width = layout.pe32_plus ? 8 : 4;
  std::uint32_t entries = 0;
  // The extra entry per library is the zero that ends its table.
  for (const ImportEntry& lib : layout.imports) entries += lib.functions.size() + 1;
  const std::uint32_t ilt = entries * width;
  const std::uint32_t descriptors = 2 * ilt;
  std::uint32_t strings = descriptors + (layout.imports.size() + 1) * pe::kImportDescriptorSize;
  // Starting from zeros supplies the closing null descriptor and the table terminators, which are
  // not written explicitly below.
  std::vector<std::uint8_t> out(strings, 0);
  std::uint32_t slot = 0;
  for (std::size_t d = 0; d < layout.imports.size(); ++d) {
    const ImportEntry& lib = layout.imports[d];
    const std::uint32_t desc = descriptors + d * pe::kImportDescriptorSize;
    Put32(out, desc + pe::kImportOriginalFirstThunk, kIdataRva + ilt + slot * width);
    Put32(out, desc + pe::kImportName, kIdataRva + strings);
    Put32(out, desc + pe::kImportFirstThunk, kIdataRva + slot * width);
    PutText(out, strings, lib.library);
    // Strings are kept on even offsets because a hint/name entry starts with a 16-bit hint. A
    // 9-character name at 0x48 ends at 0x52 with its terminator, and the next string begins there.
    strings = AlignUp(strings + lib.library.size() + 1, 2);
    for (const auto& function : lib.functions) {
      std::uint64_t entry;
      if (const auto* ordinal = std::get_if<std::uint16_t>(&function)) {
        // The top bit of an entry marks it as an ordinal, and its position depends on the entry
        // width. Ordinal 77 in PE32+ becomes 0x800000000000004D.
        entry = *ordinal | (layout.pe32_plus ? pe::kOrdinalFlag64 : pe::kOrdinalFlag32);
      } else {
        entry = kIdataRva + strings;
        Put16(out, strings, 0);  // hint
        PutText(out, strings + 2, std::get<std::string>(function));
        strings = AlignUp(strings + 2 + std::get<std::string>(function).size() + 1, 2);
      }
      // Both tables start out identical. A loader overwrites the address table with resolved
      // addresses, while the lookup table still tells which function each slot stands for.
      for (std::uint32_t table : {0u, ilt}) {
        if (layout.pe32_plus) {
          Put64(out, table + slot * width, entry);
        } else {
          Put32(out, table + slot * width, static_cast<std::uint32_t>(entry));
        }
      }
      ++slot;
    }
    ++slot;  // the zero entry that ends this library's tables
  }
  *dir_rva = kIdataRva + descriptors;
  *dir_size = (layout.imports.size() + 1) * pe::kImportDescriptorSize;
  *iat_size = ilt;
  return out;
}

// Places the directory, function RVAs, name RVAs, name ordinals and strings one after another.
// With one export these start at 0, 40, 44, 48 and 50. Names are written in the order given,
// without sorting, so a caller wanting the ascending order usual in PE files must list them that
// way.
std::vector<std::uint8_t> BuildEdata(const ImageLayout& layout) {
  const std::uint32_t n = layout.exports.size();
  const std::uint32_t functions = pe::kExportDirectorySize;
  const std::uint32_t names = functions + 4 * n;
  const std::uint32_t ordinals = names + 4 * n;
  std::uint32_t strings = ordinals + 2 * n;
  std::vector<std::uint8_t> out(strings, 0);
  Put32(out, 16, 1);  // ordinal base
  Put32(out, pe::kExportNumberOfFunctions, n);
  Put32(out, pe::kExportNumberOfNames, n);
  Put32(out, pe::kExportAddressOfFunctions, kEdataRva + functions);
  Put32(out, pe::kExportAddressOfNames, kEdataRva + names);
  Put32(out, pe::kExportAddressOfNameOrdinals, kEdataRva + ordinals);
  Put32(out, 12, kEdataRva + strings);  // the library's own name
  PutText(out, strings, "synthetic.dll");
  // 13 characters and the terminator, so the first export name follows directly.
  strings += 14;
  for (std::uint32_t i = 0; i < n; ++i) {
    Put32(out, functions + 4 * i, layout.exports[i].rva);
    Put32(out, names + 4 * i, kEdataRva + strings);
    // This table holds indexes into the function table, without the ordinal base added. Export 0
    // therefore stores 0 although its public ordinal is 1.
    Put16(out, ordinals + 2 * i, static_cast<std::uint16_t>(i));
    PutText(out, strings, layout.exports[i].name);
    strings += layout.exports[i].name.size() + 1;
  }
  return out;
}

// Emits one block per 4 KiB page that contains a fixup, since an entry has just 12 bits for the
// offset. The map merges slots of the same page and yields the pages in ascending order.
std::vector<std::uint8_t> BuildRelocs(const ImageLayout& layout) {
  std::map<std::uint32_t, std::vector<std::uint16_t>> pages;
  const unsigned type = layout.pe32_plus ? pe::kRelBasedDir64 : pe::kRelBasedHighLow;
  for (const PointerFixup& p : layout.pointers) {
    // The type sits in the top four bits. A DIR64 fixup at 0x2010 goes to page 0x2000 as 0xA010.
    pages[p.slot_rva & ~0xFFFu].push_back(
        static_cast<std::uint16_t>(type << 12 | (p.slot_rva & 0xFFF)));
  }
  std::vector<std::uint8_t> out;
  for (auto& [page, entries] : pages) {
    if (entries.size() % 2) entries.push_back(0);  // ABSOLUTE padding to 4 bytes
    const std::size_t at = out.size();
    Put32(out, at, page);
    // The block size counts its own 8-byte header: one fixup plus padding gives 8 + 2 * 2 = 12. A
    // reader steps to the next block by this value.
    Put32(out, at + 4, 8 + 2 * entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) Put16(out, at + 8 + 2 * k, entries[k]);
  }
  return out;
}

}  // namespace

// Skips the slots of the earlier libraries, each with its terminator. If library 0 has two
// functions, function 0 of library 1 is slot 3, at 0x4018 in PE32+ and 0x400C in PE32. `function`
// is not checked against the library's list.
std::uint32_t ImportSlotRva(const ImageLayout& layout, std::size_t library, std::size_t function) {
  std::uint32_t slot = 0;
  for (std::size_t d = 0; d < library; ++d) slot += layout.imports[d].functions.size() + 1;
  return kIdataRva + (slot + function) * (layout.pe32_plus ? 8 : 4);
}

std::vector<std::uint8_t> JumpThroughSlot(std::uint32_t at_rva, std::uint32_t slot_rva) {
  // The displacement counts from the end of the 6-byte instruction. Code at 0x1000 jumping through
  // 0x4000 needs 0x4000 - 0x1006 = 0x2FFA; a slot below the code wraps to the right negative
  // value.
  const std::int32_t disp = static_cast<std::int32_t>(slot_rva - (at_rva + 6));
  std::vector<std::uint8_t> code = {0xFF, 0x25, 0, 0, 0, 0};
  std::memcpy(code.data() + 2, &disp, 4);
  return code;
}

std::uint64_t FreeBase(std::size_t size, bool low) {
  // mmap aligns to pages only, so 64 KiB more is asked for: rounding up moves the start by less
  // than that and `size` bytes still fit. Nothing holds the range after munmap, so later mappings
  // in the process can take it.
  const std::size_t span = size + 0x10000;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
  if (low) flags |= MAP_32BIT;
  void* p = mmap(nullptr, span, PROT_NONE, flags, -1, 0);
  if (p == MAP_FAILED) std::abort();
  munmap(p, span);
  return (reinterpret_cast<std::uint64_t>(p) + 0xFFFF) & ~std::uint64_t{0xFFFF};
}

std::uint32_t BuiltImage::SectionHeader(const std::string& name) const {
  for (std::size_t i = 0; i < section_names.size(); ++i) {
    if (section_names[i] == name) return section_table_offset + i * pe::kSectionHeaderSize;
  }
  throw std::out_of_range("no section " + name);
}

std::uint32_t BuiltImage::SectionRaw(const std::string& name) const {
  // Reads the field from the current bytes, so it follows earlier patches to the header. A section
  // without raw data, such as .bss, gives 0.
  return U32(SectionHeader(name) + pe::kSectionPointerToRawData);
}

BuiltImage BuildImage(const ImageLayout& layout) {
  std::vector<std::uint8_t> code = layout.code;
  std::vector<std::uint8_t> data = layout.data;
  for (const PointerFixup& p : layout.pointers) {
    // A slot at or above kDataRva counts as .data and a lower one as .text, so pointers belong in
    // those two sections only. Slot 0x2010 becomes offset 0x10 of the data; a slot beyond the
    // present contents extends them.
    std::vector<std::uint8_t>& into = p.slot_rva >= kDataRva ? data : code;
    const std::uint32_t at = p.slot_rva - (p.slot_rva >= kDataRva ? kDataRva : kTextRva);
    if (layout.pe32_plus) {
      Put64(into, at, layout.image_base + p.target_rva);
    } else {
      Put32(into, at, static_cast<std::uint32_t>(layout.image_base + p.target_rva));
    }
  }

  constexpr std::uint32_t kR = pe::kScnMemRead, kW = pe::kScnMemWrite, kX = pe::kScnMemExecute;
  std::vector<SectionOut> sections;
  if (!code.empty()) {
    sections.push_back(
        {".text", kTextRva, code, std::uint32_t(code.size()), pe::kScnCntCode | kX | kR});
  }
  if (!data.empty()) {
    sections.push_back({".data", kDataRva, data, std::uint32_t(data.size()),
                        pe::kScnCntInitializedData | kR | kW});
  }
  if (layout.bss_size > 0) {
    sections.push_back(
        {".bss", kBssRva, {}, layout.bss_size, pe::kScnCntUninitializedData | kR | kW});
  }
  std::uint32_t import_rva = 0, import_size = 0, iat_size = 0;
  if (!layout.imports.empty()) {
    auto idata = BuildIdata(layout, &import_rva, &import_size, &iat_size);
    sections.push_back({".idata", kIdataRva, idata, std::uint32_t(idata.size()),
                        pe::kScnCntInitializedData | kR | kW});
  }
  std::uint32_t export_size = 0;
  if (!layout.exports.empty()) {
    auto edata = BuildEdata(layout);
    export_size = edata.size();
    sections.push_back({".edata", kEdataRva, edata, export_size, pe::kScnCntInitializedData | kR});
  }
  std::uint32_t reloc_size = 0;
  // Stripping affects the fixups alone: the pointers written above remain and are right only at
  // the preferred base.
  if (!layout.relocs_stripped && !layout.pointers.empty()) {
    auto relocs = BuildRelocs(layout);
    reloc_size = relocs.size();
    sections.push_back({".reloc", kRelocRva, relocs, reloc_size,
                        pe::kScnCntInitializedData | pe::kScnMemDiscardable | kR});
  }

  BuiltImage image;
  std::vector<std::uint8_t>& b = image.bytes;
  // The whole header area exists before any field is set. Six sections in PE32+ end at 0x188 + 6 *
  // 40 = 0x278, well inside 0x400.
  b.assign(kSizeOfHeaders, 0);
  Put16(b, 0, pe::kDosMagic);
  Put32(b, pe::kDosLfanewOffset, kLfanew);
  Put32(b, kLfanew, pe::kNtSignature);
  const std::uint32_t file_header = kLfanew + pe::kFileHeaderOffset;
  const std::uint16_t optional_size = layout.pe32_plus ? 240 : 224;
  Put16(b, file_header + pe::kFileMachine, layout.pe32_plus ? pe::kMachineAmd64 : pe::kMachineI386);
  Put16(b, file_header + pe::kFileNumberOfSections, sections.size());
  Put16(b, file_header + pe::kFileSizeOfOptionalHeader, optional_size);
  Put16(b, file_header + pe::kFileCharacteristics,
        0x0002 | pe::kFileDll | (layout.pe32_plus ? 0x0020 : 0x0100) |
            (layout.relocs_stripped ? pe::kFileRelocsStripped : 0));

  const std::uint32_t opt = kLfanew + pe::kOptionalHeaderOffset;
  std::uint32_t initialized = 0;
  for (const SectionOut& s : sections) {
    if (s.characteristics & pe::kScnCntInitializedData)
      initialized += AlignUp(s.raw.size(), kFileAlignment);
  }
  Put16(b, opt + pe::kOptMagic, layout.pe32_plus ? pe::kMagicPe32Plus : pe::kMagicPe32);
  Put32(b, opt + pe::kOptSizeOfCode, AlignUp(code.size(), kFileAlignment));
  Put32(b, opt + pe::kOptSizeOfInitializedData, initialized);
  Put32(b, opt + pe::kOptSizeOfUninitializedData, layout.bss_size);
  Put32(b, opt + pe::kOptAddressOfEntryPoint, layout.entry_point);
  Put32(b, opt + pe::kOptBaseOfCode, kTextRva);
  if (layout.pe32_plus) {
    Put64(b, opt + pe::kOpt64ImageBase, layout.image_base);
  } else {
    Put32(b, opt + pe::kOpt32ImageBase, static_cast<std::uint32_t>(layout.image_base));
  }
  Put32(b, opt + pe::kOptSectionAlignment, 0x1000);
  Put32(b, opt + pe::kOptFileAlignment, kFileAlignment);
  Put16(b, opt + 40, 6);  // operating system version 6.0
  Put16(b, opt + 48, 6);  // subsystem version 6.0
  Put32(b, opt + pe::kOptSizeOfImage, kImageSize);
  Put32(b, opt + pe::kOptSizeOfHeaders, kSizeOfHeaders);
  Put16(b, opt + pe::kOptSubsystem, 2);
  const std::uint32_t count =
      opt + (layout.pe32_plus ? pe::kOpt64NumberOfRvaAndSizes : pe::kOpt32NumberOfRvaAndSizes);
  const std::uint32_t dirs =
      opt + (layout.pe32_plus ? pe::kOpt64DataDirectory : pe::kOpt32DataDirectory);
  Put32(b, count, pe::kDataDirectoryCount);
  auto directory = [&](std::size_t index, std::uint32_t rva, std::uint32_t size) {
    // An absent table gets RVA 0 as well as size 0, even where the caller passes a fixed section
    // RVA.
    Put32(b, dirs + index * 8, size ? rva : 0);
    Put32(b, dirs + index * 8 + 4, size);
  };
  directory(pe::kDirectoryExport, kEdataRva, export_size);
  directory(pe::kDirectoryImport, import_rva, import_size);
  directory(pe::kDirectoryBaseReloc, kRelocRva, reloc_size);
  directory(12, kIdataRva, iat_size);  // import address table

  image.nt_offset = kLfanew;
  image.optional_offset = opt;
  image.section_table_offset = opt + optional_size;
  std::uint32_t raw_at = kSizeOfHeaders;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const SectionOut& s = sections[i];
    // Sections lie one page apart, so longer contents would run into the next one. Exactly 0x1000
    // bytes are still accepted.
    if (s.raw.size() > 0x1000) throw std::length_error(s.name + " does not fit in a page");
    const std::uint32_t header = image.section_table_offset + i * pe::kSectionHeaderSize;
    // The names used here are shorter than the 8-byte field, and the zeros already in the header
    // pad them.
    Put(b, header, s.name.c_str(), s.name.size());
    Put32(b, header + pe::kSectionMisc, s.virtual_size);
    Put32(b, header + pe::kSectionVirtualAddress, s.rva);
    Put32(b, header + pe::kSectionCharacteristics, s.characteristics);
    if (!s.raw.empty()) {
      const std::uint32_t raw_size = AlignUp(s.raw.size(), kFileAlignment);
      Put32(b, header + pe::kSectionSizeOfRawData, raw_size);
      Put32(b, header + pe::kSectionPointerToRawData, raw_at);
      // `raw_at` equals the current file size here, so this appends a zero-padded block. 0x100
      // bytes of data occupy 0x200 in the file, while the header's virtual size stays 0x100.
      b.resize(raw_at + raw_size, 0);
      std::memcpy(b.data() + raw_at, s.raw.data(), s.raw.size());
      raw_at += raw_size;
    }
    // SectionHeader relies on this list having the same order as the section table.
    image.section_names.push_back(s.name);
  }
  return image;
}

}  // namespace ferrowick::skin::testing
