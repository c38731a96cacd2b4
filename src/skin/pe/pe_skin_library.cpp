#include "skin/pe/pe_skin_library.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "skin/pe/pe_format.h"
#include "skin/pe/pe_loader.h"

namespace ferrowick::skin {

using text::Bytes;

namespace {

#if defined(__x86_64__)
using AttachResFn = int(__attribute__((ms_abi)) *)(const void* data, std::uint32_t size,
                                                   const char* password, std::int32_t hue,
                                                   std::int32_t saturation,
                                                   std::int32_t brightness);
using AdjustHsvFn = int(__attribute__((ms_abi)) *)(std::int32_t hue, std::int32_t saturation,
                                                   std::int32_t brightness);
#endif

}  // namespace

std::optional<SkinLibrary> LoadPeSkinLibrary(const void* image, std::size_t size,
                                             LibraryTable* libraries) {
#if defined(__x86_64__)
  ModulePtr module = LoadModuleFromMemory(image, size, libraries);
  if (!module || module->machine != pe::kMachineAmd64) return std::nullopt;
  SkinLibrary library;
  if (void* attach = FindExport(*module, "SkinH_AttachRes")) {
    library.attach_resource = [f = reinterpret_cast<AttachResFn>(attach)](const Bytes& data) {
      f(data.data(), static_cast<std::uint32_t>(data.size()), nullptr, 0, 0, 0);
    };
  }
  if (void* adjust = FindExport(*module, "SkinH_AdjustHSV")) {
    library.adjust_hsv = [f = reinterpret_cast<AdjustHsvFn>(adjust)](int hue, int saturation) {
      f(hue, saturation, 0);
    };
  }
  static auto* kept = new std::vector<ModulePtr>;  // the library is never unloaded
  kept->push_back(std::move(module));
  return library;
#else
  (void)image;
  (void)size;
  (void)libraries;
  return std::nullopt;
#endif
}

}  // namespace ferrowick::skin
