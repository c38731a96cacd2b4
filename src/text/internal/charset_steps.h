// The step size of DecodeFromCharset. The conversion runs from the page's
// charset to Text through a small UTF-16 buffer instead of a UTF-16 copy of
// the whole page; tests set the step small to cut characters at every place.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace ferrowick::text::internal {

// Bytes of the page read per step; also the UTF-16 units held between the two
// converters, and a quarter of the Text bytes written per step.
inline constexpr std::size_t kCharsetStep = 8192;

// DecodeFromCharset in steps of `step` (1 to kCharsetStep; larger counts as
// kCharsetStep). The result is the same for every step.
std::optional<Text> DecodeFromCharsetInSteps(std::string_view bytes, std::string_view charset,
                                             std::size_t step);

}  // namespace ferrowick::text::internal
