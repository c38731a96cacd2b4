// The conversions into Text through ICU alone, as they ran before the fast
// paths of fast_paths.h: the reference those are tested against, and what
// converts the spans they leave to ICU.
#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"

namespace ferrowick::text::internal {

// Utf8ToText through ICU's UTF-8 to UTF-16 conversion and its GB18030
// encoder.
Text IcuUtf8ToText(std::string_view utf8);

// DecodeFromCharset through ICU's converters for every charset.
std::optional<Text> IcuDecodeFromCharset(std::string_view bytes, std::string_view charset);

}  // namespace ferrowick::text::internal
