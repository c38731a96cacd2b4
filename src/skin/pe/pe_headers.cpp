#include "skin/pe/pe_headers.h"

#include <algorithm>

namespace ferrowick::skin::pe {

std::optional<ImageHeaders> ReadImageHeaders(const Bytes& image) {
  if (image.U16(0) != kDosMagic) return std::nullopt;
  const std::optional<std::uint32_t> lfanew = image.U32(kDosLfanewOffset);
  if (!lfanew || image.U32(*lfanew) != kNtSignature) return std::nullopt;

  ImageHeaders h;
  h.nt_offset = *lfanew;
  const std::uint64_t file_header = std::uint64_t{*lfanew} + kFileHeaderOffset;
  if (!image.Contains(file_header, kFileHeaderSize)) return std::nullopt;
  h.machine = *image.U16(file_header + kFileMachine);
  h.section_count = *image.U16(file_header + kFileNumberOfSections);
  h.characteristics = *image.U16(file_header + kFileCharacteristics);
  const std::uint16_t optional_size = *image.U16(file_header + kFileSizeOfOptionalHeader);

  const std::uint64_t optional = std::uint64_t{*lfanew} + kOptionalHeaderOffset;
  // Both forms are at least as long as PE32's fields up to its data directory.
  if (optional_size < kOpt32DataDirectory || !image.Contains(optional, optional_size)) {
    return std::nullopt;
  }
  const std::uint16_t magic = *image.U16(optional + kOptMagic);
  std::size_t count_field;
  std::size_t directory_field;
  if (magic == kMagicPe32) {
    count_field = kOpt32NumberOfRvaAndSizes;
    directory_field = kOpt32DataDirectory;
  } else if (magic == kMagicPe32Plus) {
    h.pe32_plus = true;
    count_field = kOpt64NumberOfRvaAndSizes;
    directory_field = kOpt64DataDirectory;
  } else {
    return std::nullopt;
  }
  if (optional_size < directory_field) return std::nullopt;

  h.optional_offset = static_cast<std::uint32_t>(optional);
  h.image_base =
      h.pe32_plus ? *image.U64(optional + kOpt64ImageBase) : *image.U32(optional + kOpt32ImageBase);
  h.size_of_image = *image.U32(optional + kOptSizeOfImage);
  h.size_of_headers = *image.U32(optional + kOptSizeOfHeaders);
  h.section_alignment = *image.U32(optional + kOptSectionAlignment);
  h.entry_point = *image.U32(optional + kOptAddressOfEntryPoint);
  h.size_of_initialized_data = *image.U32(optional + kOptSizeOfInitializedData);
  h.size_of_uninitialized_data = *image.U32(optional + kOptSizeOfUninitializedData);

  const std::uint32_t declared = *image.U32(optional + count_field);
  const std::uint64_t room = (optional_size - directory_field) / kDataDirectoryEntrySize;
  const auto directories =
      static_cast<std::size_t>(std::min<std::uint64_t>({declared, room, kDataDirectoryCount}));
  for (std::size_t i = 0; i < directories; ++i) {
    const std::uint64_t entry = optional + directory_field + i * kDataDirectoryEntrySize;
    h.directories[i] = {*image.U32(entry), *image.U32(entry + 4)};
  }

  h.section_table_offset = static_cast<std::uint32_t>(optional + optional_size);
  const std::uint64_t table_end =
      std::uint64_t{h.section_table_offset} + std::uint64_t{h.section_count} * kSectionHeaderSize;
  if (h.size_of_image == 0 || h.size_of_image > kMaxSizeOfImage) return std::nullopt;
  if (h.size_of_headers > image.size() || h.size_of_headers > h.size_of_image) return std::nullopt;
  if (table_end > h.size_of_headers) return std::nullopt;
  return h;
}

}  // namespace ferrowick::skin::pe
