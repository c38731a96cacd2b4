// The parts of the PE/COFF image format that the in-memory loader reads:
// field offsets, flags and little-endian readers that check every access
// against the bytes that are really there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace ferrowick::skin::pe {

// DOS header.
inline constexpr std::uint16_t kDosMagic = 0x5A4D;  // "MZ"
inline constexpr std::size_t kDosLfanewOffset = 0x3C;
inline constexpr std::size_t kDosHeaderSize = 0x40;

// "PE\0\0", then the 20-byte file header.
inline constexpr std::uint32_t kNtSignature = 0x00004550;
inline constexpr std::size_t kFileHeaderOffset = 4;  // from the signature
inline constexpr std::size_t kFileHeaderSize = 20;
inline constexpr std::size_t kFileMachine = 0;
inline constexpr std::size_t kFileNumberOfSections = 2;
inline constexpr std::size_t kFileSizeOfOptionalHeader = 16;
inline constexpr std::size_t kFileCharacteristics = 18;
inline constexpr std::uint16_t kFileRelocsStripped = 0x0001;
inline constexpr std::uint16_t kFileDll = 0x2000;
inline constexpr std::uint16_t kMachineI386 = 0x014C;
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;

// Optional header, offsets from its start. PE32 and PE32+ share the first
// fields and differ from ImageBase on.
inline constexpr std::size_t kOptionalHeaderOffset = kFileHeaderOffset + kFileHeaderSize;
inline constexpr std::uint16_t kMagicPe32 = 0x010B;
inline constexpr std::uint16_t kMagicPe32Plus = 0x020B;
inline constexpr std::size_t kOptMagic = 0;
inline constexpr std::size_t kOptSizeOfCode = 4;
inline constexpr std::size_t kOptSizeOfInitializedData = 8;
inline constexpr std::size_t kOptSizeOfUninitializedData = 12;
inline constexpr std::size_t kOptAddressOfEntryPoint = 16;
inline constexpr std::size_t kOptBaseOfCode = 20;
inline constexpr std::size_t kOpt32ImageBase = 28;  // 32 bits
inline constexpr std::size_t kOpt64ImageBase = 24;  // 64 bits
inline constexpr std::size_t kOptSectionAlignment = 32;
inline constexpr std::size_t kOptFileAlignment = 36;
inline constexpr std::size_t kOptSizeOfImage = 56;
inline constexpr std::size_t kOptSizeOfHeaders = 60;
inline constexpr std::size_t kOptSubsystem = 68;
inline constexpr std::size_t kOpt32NumberOfRvaAndSizes = 92;
inline constexpr std::size_t kOpt64NumberOfRvaAndSizes = 108;
inline constexpr std::size_t kOpt32DataDirectory = 96;
inline constexpr std::size_t kOpt64DataDirectory = 112;
inline constexpr std::size_t kDataDirectoryCount = 16;
inline constexpr std::size_t kDataDirectoryEntrySize = 8;  // RVA, size

// Data directory indices.
inline constexpr std::size_t kDirectoryExport = 0;
inline constexpr std::size_t kDirectoryImport = 1;
inline constexpr std::size_t kDirectoryBaseReloc = 5;

// Section header (40 bytes).
inline constexpr std::size_t kSectionHeaderSize = 40;
inline constexpr std::size_t kSectionMisc = 8;  // VirtualSize / PhysicalAddress
inline constexpr std::size_t kSectionVirtualAddress = 12;
inline constexpr std::size_t kSectionSizeOfRawData = 16;
inline constexpr std::size_t kSectionPointerToRawData = 20;
inline constexpr std::size_t kSectionCharacteristics = 36;
inline constexpr std::uint32_t kScnCntCode = 0x00000020;
inline constexpr std::uint32_t kScnCntInitializedData = 0x00000040;
inline constexpr std::uint32_t kScnCntUninitializedData = 0x00000080;
inline constexpr std::uint32_t kScnMemDiscardable = 0x02000000;
inline constexpr std::uint32_t kScnMemNotCached = 0x04000000;
inline constexpr std::uint32_t kScnMemExecute = 0x20000000;
inline constexpr std::uint32_t kScnMemRead = 0x40000000;
inline constexpr std::uint32_t kScnMemWrite = 0x80000000;

// Base relocation block: VirtualAddress, SizeOfBlock, then 16-bit entries
// whose top 4 bits are the type and low 12 bits the offset in the page.
inline constexpr std::size_t kRelocBlockHeaderSize = 8;
inline constexpr unsigned kRelBasedAbsolute = 0;
inline constexpr unsigned kRelBasedHighLow = 3;
inline constexpr unsigned kRelBasedDir64 = 10;

// Import descriptor (20 bytes).
inline constexpr std::size_t kImportDescriptorSize = 20;
inline constexpr std::size_t kImportOriginalFirstThunk = 0;
inline constexpr std::size_t kImportName = 12;
inline constexpr std::size_t kImportFirstThunk = 16;
inline constexpr std::uint32_t kOrdinalFlag32 = 0x80000000u;
inline constexpr std::uint64_t kOrdinalFlag64 = 0x8000000000000000ull;

// Export directory (40 bytes).
inline constexpr std::size_t kExportDirectorySize = 40;
inline constexpr std::size_t kExportNumberOfFunctions = 20;
inline constexpr std::size_t kExportNumberOfNames = 24;
inline constexpr std::size_t kExportAddressOfFunctions = 28;
inline constexpr std::size_t kExportAddressOfNames = 32;
inline constexpr std::size_t kExportAddressOfNameOrdinals = 36;

// DLL entry reasons.
inline constexpr std::uint32_t kDllProcessDetach = 0;
inline constexpr std::uint32_t kDllProcessAttach = 1;

// A byte range whose reads fail, instead of running past its end, when the
// requested bytes are not all inside it.
class Bytes {
 public:
  Bytes(const void* data, std::size_t size)
      : data_(static_cast<const unsigned char*>(data)), size_(size) {}

  std::size_t size() const { return size_; }
  const unsigned char* data() const { return data_; }

  // True when [offset, offset + length) lies inside the range.
  bool Contains(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  template <typename T>
  std::optional<T> Read(std::uint64_t offset) const {
    if (!Contains(offset, sizeof(T))) return std::nullopt;
    T value;
    std::memcpy(&value, data_ + offset, sizeof(T));  // the format is little-endian, as is the host
    return value;
  }
  std::optional<std::uint16_t> U16(std::uint64_t offset) const {
    return Read<std::uint16_t>(offset);
  }
  std::optional<std::uint32_t> U32(std::uint64_t offset) const {
    return Read<std::uint32_t>(offset);
  }
  std::optional<std::uint64_t> U64(std::uint64_t offset) const {
    return Read<std::uint64_t>(offset);
  }

  // The NUL-terminated text at `offset`; nullopt when no NUL ends it inside
  // the range.
  std::optional<std::string_view> CString(std::uint64_t offset) const {
    if (offset >= size_) return std::nullopt;
    const void* end = std::memchr(data_ + offset, 0, size_ - offset);
    if (end == nullptr) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(data_ + offset),
                            static_cast<const unsigned char*>(end) - (data_ + offset));
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
};

}  // namespace ferrowick::skin::pe
