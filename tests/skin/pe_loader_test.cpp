/*
 * Loads synthetic images built by BuildImage and checks the mapped result: contents, relocated
 * pointers, page protection, resolved imports and found exports. Most tests start from
 * PointerImage and change one aspect of it, and several run for both PE32+ and PE32. BlockedRange
 * occupies the preferred base when a test needs the image to move. The failure tests compare range
 * counters and library use counts before and after, so a refused image that leaves something
 * behind is noticed as well.
 */
#include "skin/pe/pe_loader.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "skin/pe/image_memory.h"
#include "skin/pe/pe_format.h"
#include "skin/pe_builder.h"

namespace ferrowick::skin {
namespace {

using testing::BuildImage;
using testing::BuiltImage;
using testing::ImageLayout;

// Holds the first page at `address`, so an image preferring it must go
// elsewhere.
class BlockedRange {
 public:
  // MAP_FIXED_NOREPLACE fails if the page is already in use, where plain MAP_FIXED would silently
  // replace the mapping. A kernel that does not know the flag treats the address as a hint and may
  // map elsewhere; such a mapping is removed and ok() reports false. Tests must check ok() before
  // relying on the block.
  explicit BlockedRange(std::uint64_t address) {
    void* p = mmap(reinterpret_cast<void*>(address), 4096, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    ok_ = p == reinterpret_cast<void*>(address);
    if (p != MAP_FAILED && !ok_) munmap(p, 4096);
    address_ = p;
  }
  ~BlockedRange() {
    if (ok_) munmap(address_, 4096);
  }
  bool ok() const { return ok_; }

 private:
  void* address_;
  bool ok_;
};

// memcpy permits reading from an address that is not aligned for the type.
std::uint64_t Read64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
std::uint32_t Read32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// "rwxp"-style permissions of the mapping holding `address`, from
// /proc/self/maps; empty when unmapped.
std::string Permissions(const void* address) {
  std::ifstream maps("/proc/self/maps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  for (std::string line; std::getline(maps, line);) {
    std::uintptr_t begin = 0, end = 0;
    char perms[5] = {};
    // The end address of a maps line is exclusive, hence `<`. The field width of 4 leaves room for
    // the terminator in `perms`.
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, perms) == 3 && at >= begin &&
        at < end) {
      return perms;
    }
  }
  return "";
}

// An image with data, a .bss without raw data, absolute pointers into .data
// and .bss, and an export; `plus` picks PE32+ (DIR64) or PE32 (HIGHLOW).
ImageLayout PointerImage(bool plus) {
  ImageLayout layout;
  layout.pe32_plus = plus;
  // PE32 stores 32-bit pointers, so its base must come from the low range.
  layout.image_base = testing::FreeBase(testing::kImageSize, !plus);
  layout.code = {0xC3};  // ret
  layout.data.assign(0x100, 0xAB);
  layout.bss_size = 0x80;
  // The slots fall in two pages, which gives two relocation blocks, and the single .text fixup
  // needs a padding entry. The .text slot lies beyond the one-byte code, so BuildImage extends the
  // code to hold it, to 16 bytes in PE32+ and 12 in PE32.
  layout.pointers = {{testing::kDataRva + 0x10, testing::kDataRva + 0x40},
                     {testing::kDataRva + 0x20, testing::kBssRva + 0x8},
                     {testing::kTextRva + 0x8, testing::kTextRva}};
  layout.exports = {{"SkinH_AttachRes", testing::kTextRva}};
  return layout;
}

struct Form {
  bool plus;
  const char* name;
};
constexpr Form kForms[] = {{true, "PE32+"}, {false, "PE32"}};

TEST(LoadModuleFromMemory, PreferredBaseFreeLoadsThereWithoutRelocating) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const ImageLayout layout = PointerImage(form.plus);
    const BuiltImage image = BuildImage(layout);
    ModulePtr module = LoadModuleFromMemory(image.bytes.data(), image.bytes.size());
    ASSERT_TRUE(module);
    EXPECT_EQ(reinterpret_cast<std::uint64_t>(module->code_base), layout.image_base);
    EXPECT_EQ(module->headers, module->code_base + image.nt_offset);
    EXPECT_EQ(std::memcmp(module->headers, "PE\0\0", 4), 0);
    for (const testing::PointerFixup& p : layout.pointers) {
      const unsigned char* slot = module->code_base + p.slot_rva;
      // BuildImage already stored these values for the preferred base, so they must come through
      // unchanged. Read32 widens to 64 bits, and a PE32 base is low enough for the comparison to
      // hold.
      EXPECT_EQ(form.plus ? Read64(slot) : Read32(slot), layout.image_base + p.target_rva);
    }
    // Offset 0x80 is inside the 0x100 bytes of 0xAB and clear of the pointer slots at 0x10 and
    // 0x20.
    EXPECT_EQ(module->code_base[testing::kDataRva + 0x80], 0xAB);  // raw data copied
    EXPECT_EQ(module->code_base[testing::kBssRva + 0x40], 0);      // zero-filled
  }
}

TEST(LoadModuleFromMemory, PreferredBaseTakenMovesEveryFixupByTheDelta) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const ImageLayout layout = PointerImage(form.plus);
    const BuiltImage image = BuildImage(layout);
    // Must come after FreeBase has picked the base and before the load. It stays in place until
    // the end of this loop pass.
    BlockedRange blocked(layout.image_base);
    ASSERT_TRUE(blocked.ok());
    ModulePtr module = LoadModuleFromMemory(image.bytes.data(), image.bytes.size());
    ASSERT_TRUE(module);
    const auto base = reinterpret_cast<std::uint64_t>(module->code_base);
    ASSERT_NE(base, layout.image_base);
    if (!form.plus) {
      // A 32-bit fixup cannot hold an address from 4 GiB up, so the moved PE32 image has to end
      // below that limit.
      EXPECT_LT(base + testing::kImageSize, std::uint64_t{1} << 32);
    }
    for (const testing::PointerFixup& p : layout.pointers) {
      SCOPED_TRACE(p.slot_rva);
      const unsigned char* slot = module->code_base + p.slot_rva;
      // The difference between the two bases is added to the stored value. If 0x180000000 moved to
      // 0x190000000, the slot holding 0x180002040 would have to read 0x190002040.
      EXPECT_EQ(form.plus ? Read64(slot) : Read32(slot), base + p.target_rva);
    }
    // Bytes next to the fixups are not touched, and the copied ImageBase is
    // the new base.
    EXPECT_EQ(module->code_base[testing::kDataRva + 0x30], 0xAB);
    const unsigned char* image_base_field = module->code_base + image.optional_offset +
                                            (form.plus ? pe::kOpt64ImageBase : pe::kOpt32ImageBase);
    EXPECT_EQ(form.plus ? Read64(image_base_field) : Read32(image_base_field), base);
  }
}

TEST(LoadModuleFromMemory, StrippedRelocationsLoadOnlyAtThePreferredBase) {
  ImageLayout layout = PointerImage(true);
  layout.relocs_stripped = true;
  const BuiltImage image = BuildImage(layout);
  // The returned module is a temporary and is released at the end of this statement, which frees
  // the preferred base for the block below.
  EXPECT_TRUE(LoadModuleFromMemory(image.bytes.data(), image.bytes.size()));
  BlockedRange blocked(layout.image_base);
  ASSERT_TRUE(blocked.ok());
  EXPECT_FALSE(LoadModuleFromMemory(image.bytes.data(), image.bytes.size()));
}

TEST(LoadModuleFromMemory, SectionsGetTheProtectionTheirFlagsAsk) {
  ImageLayout layout = PointerImage(true);
  const BuiltImage image = BuildImage(layout);
  ModulePtr module = LoadModuleFromMemory(image.bytes.data(), image.bytes.size());
  ASSERT_TRUE(module);
  // The first three characters are compared because the fourth just tells private from shared.
  EXPECT_EQ(Permissions(module->code_base + testing::kTextRva).substr(0, 3), "r-x");
  EXPECT_EQ(Permissions(module->code_base + testing::kDataRva).substr(0, 3), "rw-");
  EXPECT_EQ(Permissions(module->code_base + testing::kEdataRva).substr(0, 3), "r--");
  // The pages stay mapped without access, which differs from the empty string expected once the
  // module is released.
  EXPECT_EQ(Permissions(module->code_base + testing::kRelocRva).substr(0, 3), "---");  // discarded
  // Keeps the address for the check after reset, when the module can no longer be asked for it.
  const std::uint8_t* base = module->code_base;
  module.reset();
  EXPECT_EQ(Permissions(base), "");  // released
}

TEST(LoadModuleFromMemory, ImportsResolveThroughTheLibraryTable) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    LibraryTable table;
    // The library is spelt in three ways in this test, and they must all reach one entry, as
    // library names ignore case. The addresses are arbitrary values that fit in 32 bits; they are
    // compared and never called.
    table.Add("USER32.dll", "GetDC", 0x11110010);
    table.Add("user32.dll", "ReleaseDC", 0x11110020, 77);
    table.Add("gdi32.dll", "BitBlt", 0x11110030);
    ImageLayout layout = PointerImage(form.plus);
    layout.imports = {{"user32.DLL", {std::string("GetDC"), std::uint16_t{77}}},
                      {"GDI32.dll", {std::string("BitBlt")}}};
    const BuiltImage image = BuildImage(layout);
    ModulePtr module = LoadModuleFromMemory(image.bytes.data(), image.bytes.size(), &table);
    ASSERT_TRUE(module);
    // Looks the slot up by layout position. Slot (1, 0) follows two functions and a terminator, so
    // it is at 0x4018 in PE32+ and at 0x400C in PE32.
    auto slot = [&](std::size_t library, std::size_t function) {
      const unsigned char* at =
          module->code_base + testing::ImportSlotRva(layout, library, function);
      return form.plus ? Read64(at) : Read32(at);
    };
    EXPECT_EQ(slot(0, 0), 0x11110010u);
    EXPECT_EQ(slot(0, 1), 0x11110020u);  // by ordinal
    EXPECT_EQ(slot(1, 0), 0x11110030u);
    EXPECT_EQ(module->libraries.size(), 2u);
    // Two functions are imported from this library, yet one module counts as one use.
    EXPECT_EQ(table.UseCount("user32.dll"), 1);
    module.reset();
    EXPECT_EQ(table.UseCount("user32.dll"), 0);
    EXPECT_EQ(table.UseCount("gdi32.dll"), 0);
  }
}

// The failing import is the second one, so user32.dll has already been resolved when the load
// stops. Its use count of 0 afterwards shows that the earlier step was undone.
TEST(LoadModuleFromMemory, MissingImportFailsAndFreesWhatWasLoaded) {
  struct Case {
    const char* name;
    testing::ImportEntry second;
  };
  // The last case pairs with the import test above: library names ignore case, function names do
  // not.
  for (const Case& c : {Case{"unknown library", {"absent.dll", {std::string("F")}}},
                        Case{"unknown function", {"gdi32.dll", {std::string("Nope")}}},
                        Case{"unknown ordinal", {"gdi32.dll", {std::uint16_t{9}}}},
                        Case{"function in other case", {"gdi32.dll", {std::string("bitblt")}}}}) {
    SCOPED_TRACE(c.name);
    LibraryTable table;
    table.Add("user32.dll", "GetDC", 0x11110010);
    table.Add("gdi32.dll", "BitBlt", 0x11110030);
    ImageLayout layout = PointerImage(true);
    layout.imports = {{"user32.dll", {std::string("GetDC")}}, c.second};
    const BuiltImage image = BuildImage(layout);
    const ImageRangeCounts before = ImageRangeCountsSoFar();
    EXPECT_FALSE(LoadModuleFromMemory(image.bytes.data(), image.bytes.size(), &table));
    const ImageRangeCounts after = ImageRangeCountsSoFar();
    // Exactly one reservation shows that the image range existed before the import failed, so its
    // release is really tested.
    EXPECT_EQ(after.reserved - before.reserved, 1);
    EXPECT_EQ(after.released - before.released, 1);
    EXPECT_EQ(table.UseCount("user32.dll"), 0);
    EXPECT_EQ(table.UseCount("gdi32.dll"), 0);
  }
}

TEST(LoadModuleFromMemory, ImageWithoutMzIsRefusedBeforeAllocatingAnything) {
  BuiltImage image = BuildImage(PointerImage(true));
  // Turns "MZ" into "ZZ"; the rest of the file remains valid.
  image.bytes[0] = 'Z';
  const ImageRangeCounts before = ImageRangeCountsSoFar();
  EXPECT_FALSE(LoadModuleFromMemory(image.bytes.data(), image.bytes.size()));
  EXPECT_EQ(ImageRangeCountsSoFar().reserved, before.reserved);
  EXPECT_FALSE(LoadModuleFromMemory(nullptr, 0));
}

TEST(LoadModuleFromMemory, EveryTruncationIsRefusedCleanly) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    ImageLayout layout = PointerImage(form.plus);
    layout.imports = {{"gdi32.dll", {std::string("BitBlt")}}};
    LibraryTable table;
    table.Add("gdi32.dll", "BitBlt", 0x11110030);
    const BuiltImage image = BuildImage(layout);
    // Proves that the complete file loads, so the refusals below come from the cut. The temporary
    // module is released here, before the counters are read.
    ASSERT_TRUE(LoadModuleFromMemory(image.bytes.data(), image.bytes.size(), &table));
    const ImageRangeCounts before = ImageRangeCountsSoFar();
    // The file is 0xE00 bytes long: 0x400 of headers and five raw sections of 0x200. Even the
    // longest cut, which loses one byte of padding in .reloc, must be refused because the section
    // header still claims the full raw size.
    for (std::size_t size = 0; size < image.bytes.size(); ++size) {
      // A copy of exactly `size` bytes, so reading past it is caught by ASan.
      const std::vector<std::uint8_t> cut(image.bytes.begin(), image.bytes.begin() + size);
      if (LoadModuleFromMemory(cut.data(), cut.size(), &table)) ADD_FAILURE() << "loaded " << size;
    }
    const ImageRangeCounts after = ImageRangeCountsSoFar();
    // Short cuts may fail before a range is reserved and longer ones after, so the two differences
    // are compared with each other and not with a fixed number.
    EXPECT_EQ(after.reserved - before.reserved, after.released - before.released);
    EXPECT_EQ(table.UseCount("gdi32.dll"), 0);
  }
}

TEST(LoadModuleFromMemory, DamagedImagesAreRefusedCleanly) {
  using pe::kSectionPointerToRawData, pe::kSectionSizeOfRawData, pe::kSectionVirtualAddress;
  // 0x80 is where BuildImage puts the NT headers.
  const std::uint32_t file_header = 0x80 + pe::kFileHeaderOffset;
  struct Case {
    const char* name;
    std::function<void(BuiltImage&)> damage;
  };
  // Each case breaks one thing in an image that otherwise loads. Some values target arithmetic:
  // 0xFFFFFFF0 as e_lfanew wraps to a small offset if 32-bit additions are used. Moving .data to
  // 0x6F00 makes its 0x200 raw bytes end at 0x7100, although its virtual size of 0x100 ends
  // exactly at 0x7000. A relocation block of size 0 would keep a reader that steps by block size
  // in the same place forever.
  const Case cases[] = {
      {"e_lfanew past the end", [](BuiltImage& i) { i.Put32(pe::kDosLfanewOffset, 0xFFFFFFF0); }},
      {"no PE signature", [](BuiltImage& i) { i.bytes[i.nt_offset + 1] = 'X'; }},
      {"unknown optional header magic", [](BuiltImage& i) { i.Put16(i.optional_offset, 0x0999); }},
      {"optional header past the end",
       [=](BuiltImage& i) { i.Put16(file_header + pe::kFileSizeOfOptionalHeader, 0xFFFF); }},
      {"short optional header",
       [=](BuiltImage& i) { i.Put16(file_header + pe::kFileSizeOfOptionalHeader, 100); }},
      {"section table past SizeOfHeaders",
       [=](BuiltImage& i) { i.Put16(file_header + pe::kFileNumberOfSections, 0xFFFF); }},
      {"SizeOfHeaders past the file",
       [](BuiltImage& i) { i.Put32(i.optional_offset + pe::kOptSizeOfHeaders, 0x100000); }},
      {"SizeOfImage 0", [](BuiltImage& i) { i.Put32(i.optional_offset + pe::kOptSizeOfImage, 0); }},
      {"SizeOfImage huge",
       [](BuiltImage& i) { i.Put32(i.optional_offset + pe::kOptSizeOfImage, 0xFFFFF000); }},
      {"raw data past the file",
       [](BuiltImage& i) {
         i.Put32(i.SectionHeader(".data") + kSectionPointerToRawData, 0x7FFFFF00);
       }},
      {"raw size past the file",
       [](BuiltImage& i) {
         // .data starts at file offset 0x600, and 0x600 + 0xFFFFFE00 wraps to 0x400 in 32 bits,
         // which looks like a position inside the file. The check has to hold without that wrap.
         i.Put32(i.SectionHeader(".data") + kSectionSizeOfRawData, 0xFFFFFE00);
       }},
      {"section past SizeOfImage",
       [](BuiltImage& i) { i.Put32(i.SectionHeader(".data") + kSectionVirtualAddress, 0x6F00); }},
      {"relocation block of size 0", [](BuiltImage& i) { i.Put32(i.SectionRaw(".reloc") + 4, 0); }},
      {"relocation block past its directory",
       [](BuiltImage& i) { i.Put32(i.SectionRaw(".reloc") + 4, 0x1000); }},
      {"fixup past the image",
       [](BuiltImage& i) {
         // This is 0x6FFC. The first block's fixup has page offset 8, so it would write at 0x7004,
         // past the image size of 0x7000.
         i.Put32(i.SectionRaw(".reloc"), testing::kImageSize - 0x1000 + 0x0FFC);
       }},
      {"import name past the image",
       [](BuiltImage& i) { i.Put32(i.SectionRaw(".idata") + 0x20 + pe::kImportName, 0x7FFF0000); }},
      {"import table past the image",
       [](BuiltImage& i) {
         // The first 8-byte slot would cover 0x6FFC to 0x7004, so it starts inside the image and
         // ends outside.
         i.Put32(i.SectionRaw(".idata") + 0x20 + pe::kImportFirstThunk, 0x6FFC);
       }},
      {"import hint/name past the image",
       [](BuiltImage& i) {
         // Both the address table and the lookup table are changed, so the bad RVA is met
         // whichever one is read. The top bit of the 64-bit entry stays clear, so it still counts
         // as a name and not as an ordinal.
         i.Put32(i.SectionRaw(".idata"), 0x7FFFFF00);
         i.Put32(i.SectionRaw(".idata") + 0x10, 0x7FFFFF00);
       }},
      {"entry point past the image",
       [](BuiltImage& i) { i.Put32(i.optional_offset + pe::kOptAddressOfEntryPoint, 0x9000); }},
      {"entry point in a data section",
       [](BuiltImage& i) {
         // The address is inside the image, but .data is not executable.
         i.Put32(i.optional_offset + pe::kOptAddressOfEntryPoint, testing::kDataRva);
       }},
  };
  ImageLayout layout = PointerImage(true);
  layout.imports = {
      {"gdi32.dll", {std::string("BitBlt")}}};  // IAT at 0, ILT at 0x10, descriptors at 0x20
  LibraryTable table;
  table.Add("gdi32.dll", "BitBlt", 0x11110030);
  const BuiltImage good = BuildImage(layout);
  BlockedRange blocked(layout.image_base);  // so that relocations are applied
  ASSERT_TRUE(blocked.ok());
  // The intact image must load even away from its base; otherwise the cases below could pass for
  // an unrelated reason.
  ASSERT_TRUE(LoadModuleFromMemory(good.bytes.data(), good.bytes.size(), &table));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy per case keeps one damage from carrying over into the next.
    BuiltImage bad = good;
    c.damage(bad);
    const ImageRangeCounts before = ImageRangeCountsSoFar();
    EXPECT_FALSE(LoadModuleFromMemory(bad.bytes.data(), bad.bytes.size(), &table));
    const ImageRangeCounts after = ImageRangeCountsSoFar();
    EXPECT_EQ(after.reserved - before.reserved, after.released - before.released);
    EXPECT_EQ(table.UseCount("gdi32.dll"), 0);
  }
}

TEST(LoadModuleFromMemory, Pe32EntryPointCannotRunHereAndIsRefused) {
  ImageLayout layout = PointerImage(false);
  // The sole change to PointerImage, which leaves the entry point at 0 and loads in its PE32 form
  // in the tests above.
  layout.entry_point = testing::kTextRva;
  const BuiltImage image = BuildImage(layout);
  EXPECT_FALSE(LoadModuleFromMemory(image.bytes.data(), image.bytes.size()));
}

TEST(FindExport, FindsExactNamesOnly) {
  ImageLayout layout = PointerImage(true);
  // Listed in ascending order, since BuildEdata does not sort. The addresses are only compared, so
  // it does not matter that no code was placed there.
  layout.exports = {{"SkinH_AdjustHSV", testing::kTextRva + 0x10},
                    {"SkinH_AttachRes", testing::kTextRva + 0x20}};
  const BuiltImage image = BuildImage(layout);
  ModulePtr module = LoadModuleFromMemory(image.bytes.data(), image.bytes.size());
  ASSERT_TRUE(module);
  EXPECT_EQ(FindExport(*module, "SkinH_AttachRes"), module->code_base + testing::kTextRva + 0x20);
  EXPECT_EQ(FindExport(*module, "SkinH_AdjustHSV"), module->code_base + testing::kTextRva + 0x10);
  // Two case variants, a name one character short, a name one character long, and the empty name.
  for (const char* name :
       {"skinh_attachres", "SKINH_ATTACHRES", "SkinH_AttachRe", "SkinH_AttachRes2", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindExport(*module, name), nullptr);
  }
}

TEST(FindExport, DamagedOrMissingExportTablesFindNothing) {
  struct Case {
    const char* name;
    std::function<void(BuiltImage&)> damage;
  };
  // With one export, .edata has the function RVA at 40, the name RVA at 44, the name ordinal at 48
  // and the export's name at 64. Index 5 is therefore outside a table of one function. In the last
  // case the function RVA points into the export directory itself, which by the PE rules marks a
  // forwarder string and not code.
  const Case cases[] = {
      {"no export table",
       [](BuiltImage& i) { i.Put32(i.optional_offset + pe::kOpt64DataDirectory + 4, 0); }},
      {"no names",
       [](BuiltImage& i) { i.Put32(i.SectionRaw(".edata") + pe::kExportNumberOfNames, 0); }},
      {"ordinal past NumberOfFunctions",
       [](BuiltImage& i) { i.Put16(i.SectionRaw(".edata") + 40 + 4 + 4, 5); }},
      {"names past the image",
       [](BuiltImage& i) { i.Put32(i.SectionRaw(".edata") + pe::kExportAddressOfNames, 0x6FFE); }},
      {"name count past the image",
       [](BuiltImage& i) {
         // 0x40000000 names of 4 bytes make 0x100000000, which is 0 in 32 bits, so a wrapped size
         // would seem to fit. The real name is spoilt too, so a search cannot end early at a
         // match.
         i.Put32(i.SectionRaw(".edata") + pe::kExportNumberOfNames, 0x40000000);
         i.bytes[i.SectionRaw(".edata") + 40 + 4 + 4 + 2 + 14] =
             'X';  // the one real name no longer matches
       }},
      {"names in a discarded section",
       [](BuiltImage& i) {
         // .reloc is mapped without access after loading, so reading names from there would fault
         // although the RVA is inside the image.
         i.Put32(i.SectionRaw(".edata") + pe::kExportAddressOfNames, testing::kRelocRva);
       }},
      {"function past the image",
       [](BuiltImage& i) { i.Put32(i.SectionRaw(".edata") + 40, 0x8000); }},
      {"forwarded export",
       [](BuiltImage& i) { i.Put32(i.SectionRaw(".edata") + 40, testing::kEdataRva + 4); }},
  };
  const BuiltImage good = BuildImage(PointerImage(true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuiltImage bad = good;
    c.damage(bad);
    ModulePtr module = LoadModuleFromMemory(bad.bytes.data(), bad.bytes.size());
    // Damage to the export table must not stop the load; it has to show up in the lookup, as a
    // null result.
    ASSERT_TRUE(module);
    EXPECT_EQ(FindExport(*module, "SkinH_AttachRes"), nullptr);
  }
}

}  // namespace
}  // namespace ferrowick::skin
