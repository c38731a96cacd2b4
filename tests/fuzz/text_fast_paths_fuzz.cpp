// The table-driven conversions into Text against ICU alone, on any bytes:
// Utf8ToText and DecodeFromCharset from UTF-8 and the GB family must give
// byte for byte what ICU's converters give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/code_page.h"
#include "text/codecs.h"
#include "text/internal/charset_steps.h"
#include "text/internal/icu_reference.h"

using namespace ferrowick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (text::Utf8ToText(input) != text::internal::IcuUtf8ToText(input)) std::abort();
  const std::size_t step = input.empty() ? 1 : 1 + static_cast<unsigned char>(input[0]) % 16;
  for (const char* charset : {"utf-8", "gb18030", "GBK", "GB2312"}) {
    const auto want = text::internal::IcuDecodeFromCharset(input, charset);
    if (text::DecodeFromCharset(input, charset) != want) std::abort();
    if (text::internal::DecodeFromCharsetInSteps(input, charset, step) != want) std::abort();
  }
  return 0;
}
