// LoadModuleFromMemory on random images, then FindExport on a random name and
// FreeModule. Every header, section, relocation, import and export field is
// outside input, so a damaged image must be refused or mapped within its
// bounds. The entry point field is cleared before loading: running an image's
// own code is what loading a valid image means, not a parsing fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "skin/pe/library_table.h"
#include "skin/pe/pe_loader.h"

using namespace ferrowick;

namespace {

int Harmless() { return 1; }

skin::LibraryTable& Table() {
  static skin::LibraryTable* table = [] {
    auto* t = new skin::LibraryTable();
    const auto address = reinterpret_cast<std::uintptr_t>(&Harmless);
    t->Add("kernel32.dll", "GetTickCount", address, 1);
    t->Add("user32.dll", "MessageBoxA", address, 2);
    return t;
  }();
  return *table;
}

// Offsets of the PE header fields that decide where the entry point lies.
constexpr size_t kLfanewOffset = 0x3C;
constexpr size_t kOptionalHeaderFromNt = 24;
constexpr size_t kEntryPointInOptional = 16;

void ClearEntryPoint(std::vector<uint8_t>& image) {
  if (image.size() < kLfanewOffset + 4) return;
  uint32_t nt = 0;
  std::memcpy(&nt, image.data() + kLfanewOffset, 4);
  const size_t field = size_t{nt} + kOptionalHeaderFromNt + kEntryPointInOptional;
  if (field + 4 <= image.size() && field > nt) std::memset(image.data() + field, 0, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last byte gives the length (0 to 31) of the export name to look up,
  // which stands just before it; the bytes in front of the name are the image.
  if (size == 0) return 0;
  const size_t name_size = std::min<size_t>(data[size - 1] % 32, size - 1);
  const size_t image_size = size - 1 - name_size;
  const std::string_view name(reinterpret_cast<const char*>(data) + image_size, name_size);
  std::vector<uint8_t> image(data, data + image_size);
  ClearEntryPoint(image);
  skin::ModulePtr module = skin::LoadModuleFromMemory(image.data(), image.size(), &Table());
  if (module) {
    skin::FindExport(*module, name);
    skin::FindExport(*module, "SkinH_AttachRes");
  }
  return 0;
}
