#include "skin/skin.h"

#include <algorithm>
#include <utility>

namespace ferrowick::skin {

using text::Bytes;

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

}  // namespace ferrowick::skin
