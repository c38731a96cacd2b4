#include "skin/skin.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "skin/pe_format.h"
#include "skin/pe_loader.h"

namespace ferrowick::skin {
namespace {

struct SkinState {
  SkinLibraryLoader loader;
  std::optional<SkinLibrary> module;  // empty until loaded
};

SkinState& State() {
  static SkinState* state = new SkinState;  // lives as long as the process
  return *state;
}

// The skin module, loading it first when it is empty; null when it cannot be
// loaded.
const SkinLibrary* SkinModule() {
  SkinState& state = State();
  if (!state.module && state.loader) state.module = state.loader();
  return state.module ? &*state.module : nullptr;
}

#if defined(__x86_64__)
using AttachResFn = int(__attribute__((ms_abi)) *)(const void* data, std::uint32_t size,
                                                   const char* password, std::int32_t hue,
                                                   std::int32_t saturation,
                                                   std::int32_t brightness);
using AdjustHsvFn = int(__attribute__((ms_abi)) *)(std::int32_t hue, std::int32_t saturation,
                                                   std::int32_t brightness);
#endif

}  // namespace

void SetSkinLibraryLoader(SkinLibraryLoader loader) {
  State().loader = std::move(loader);
  State().module.reset();
}

void AttachSkin(const Bytes& skin_data, std::optional<int> hue, std::optional<int> saturation) {
  const SkinLibrary* library = SkinModule();
  if (library != nullptr && library->attach_resource) library->attach_resource(skin_data);
  const int clamped_saturation = std::clamp(saturation.value_or(0), -100, 100);
  const int clamped_hue = std::clamp(hue.value_or(0), -180, 180);
  AdjustSkinColour(clamped_hue, clamped_saturation);
}

void AdjustSkinColour(int hue, int saturation) {
  const SkinLibrary* library = SkinModule();
  if (library != nullptr && library->adjust_hsv) library->adjust_hsv(hue, saturation);
}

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
