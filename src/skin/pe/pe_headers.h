// The checked summary of a PE image's headers that the loader works from.
#pragma once

#include <cstdint>
#include <optional>

#include "skin/pe/pe_format.h"

namespace ferrowick::skin::pe {

struct DataDirectory {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

struct ImageHeaders {
  std::uint32_t nt_offset = 0;             // e_lfanew: offset of "PE\0\0"
  std::uint32_t optional_offset = 0;       // offset of the optional header
  std::uint32_t section_table_offset = 0;  // offset of the first section header
  std::uint16_t section_count = 0;
  std::uint16_t machine = 0;
  std::uint16_t characteristics = 0;
  bool pe32_plus = false;
  std::uint64_t image_base = 0;
  std::uint32_t size_of_image = 0;
  std::uint32_t size_of_headers = 0;
  std::uint32_t section_alignment = 0;
  std::uint32_t entry_point = 0;
  std::uint32_t size_of_initialized_data = 0;
  std::uint32_t size_of_uninitialized_data = 0;
  DataDirectory directories[kDataDirectoryCount] = {};

  // Offset of the ImageBase field from the start of the image.
  std::uint32_t ImageBaseOffset() const {
    return optional_offset +
           static_cast<std::uint32_t>(pe32_plus ? kOpt64ImageBase : kOpt32ImageBase);
  }
};

// Largest SizeOfImage accepted: far above any real library, low enough that a
// damaged size cannot claim a huge range.
inline constexpr std::uint32_t kMaxSizeOfImage = 1u << 30;

// Reads and checks the headers of the `image`: "MZ", e_lfanew leading to
// "PE\0\0" inside the image, a whole file header, a PE32 or PE32+ optional
// header long enough to hold its data directory count, and a section table;
// the optional header and section table lie inside SizeOfHeaders, which lies
// inside the image and inside SizeOfImage (0 < SizeOfImage <= 1 GiB).
// Directory entries beyond NumberOfRvaAndSizes read as empty. Nullopt when
// any check fails.
std::optional<ImageHeaders> ReadImageHeaders(const Bytes& image);

}  // namespace ferrowick::skin::pe
