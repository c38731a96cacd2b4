// The window skin: a skin library's two calls (attach a skin, shift its hue
// and saturation), loaded once on first use and kept for the process. Where
// the library comes from is set by the program: a Windows skin library mapped
// from a PE image, or the window's own style-sheet skin on Linux. A skin that
// cannot be loaded is skipped silently and the window keeps its plain look.
// Called from the window's thread only.
#pragma once

#include <functional>
#include <optional>

#include "text/text.h"

namespace ferrowick::skin {

// The two calls of a skin library; an empty function is a missing export,
// whose call is skipped.
struct SkinLibrary {
  std::function<void(const text::Bytes& skin_data)> attach_resource;  // SkinH_AttachRes
  std::function<void(int hue, int saturation)> adjust_hsv;            // SkinH_AdjustHSV
};

// Produces the skin library when the skin module is empty; nullopt when none
// can be loaded (the next call that needs it tries again).
using SkinLibraryLoader = std::function<std::optional<SkinLibrary>()>;

// Sets where the skin library comes from and empties the skin module, so the
// next call loads it anew. Without a loader no skin is loaded.
void SetSkinLibraryLoader(SkinLibraryLoader loader);

// Loads the skin module when it is empty, hands `skin_data` to the library,
// then shifts the colours by saturation clamped to -100..100 and hue clamped
// to -180..180 (both 0 when left out).
//   AttachSkin(data, 200, -150) shifts by hue 180 and saturation -100.
void AttachSkin(const text::Bytes& skin_data, std::optional<int> hue = std::nullopt,
                std::optional<int> saturation = std::nullopt);

// Loads the skin module when it is empty and shifts the skin's colours by
// `hue` and `saturation` as given (0 and 0 leave the skin as designed).
void AdjustSkinColour(int hue, int saturation);

}  // namespace ferrowick::skin
