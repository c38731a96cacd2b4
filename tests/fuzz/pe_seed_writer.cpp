// Writes the seed images of pe_loader_fuzz into a folder: a PE32+ and a PE32
// DLL with code, data, .bss, relocated pointers, imports by name and by
// ordinal and one export, each followed by the export name to look up and
// its length byte (the fuzz target's input layout).
#include <cstdio>
#include <fstream>
#include <string>

#include "skin/pe_builder.h"

using namespace ferrowick::skin::testing;

namespace {

ImageLayout Layout(bool plus) {
  ImageLayout layout;
  layout.pe32_plus = plus;
  layout.image_base = plus ? 0x180000000 : 0x10000000;
  layout.code = {0xC3};
  layout.data.assign(0x40, 0xAB);
  layout.bss_size = 0x80;
  layout.pointers = {{kDataRva + 0x10, kDataRva + 0x20}, {kDataRva + 0x18, kBssRva + 0x8}};
  layout.imports = {{"KERNEL32.dll", {std::string("GetTickCount")}},
                    {"user32.dll", {std::uint16_t{2}}}};
  layout.exports = {{"SkinH_AttachRes", kTextRva}};
  return layout;
}

void Write(const std::string& path, const BuiltImage& image) {
  const std::string name = "SkinH_AttachRes";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.bytes.data()),
            static_cast<std::streamsize>(image.bytes.size()));
  out << name << static_cast<char>(name.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pe_seed_writer <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  Write(folder + "/pe32-plus", BuildImage(Layout(true)));
  Write(folder + "/pe32", BuildImage(Layout(false)));
  ImageLayout stripped = Layout(true);
  stripped.relocs_stripped = true;
  stripped.pointers.clear();
  Write(folder + "/pe32-plus-no-relocs", BuildImage(stripped));
  return 0;
}
