// UrlDecode, the UTF-8 and UTF-16 conversions and DecodeResponseText on random
// bytes: none may crash, read past the input or hang. The charset decoding in
// small steps (the first byte picks the step) must equal the decoding in one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http/response_decoding.h"
#include "text/code_page.h"
#include "text/codecs.h"
#include "text/internal/charset_steps.h"

using namespace ferrowick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  text::UrlDecode(input, false);
  text::UrlDecode(input, true);
  text::Text text = text::Utf8ToText(input);
  std::string utf8 = text::TextToUtf8(input);
  text::WideToText(input);
  text::TextToWide(text);
  text::Base64Encode(input);
  http::DecodeResponseText(input);
  if (!input.empty()) {
    const std::size_t step = 1 + static_cast<unsigned char>(input[0]) % 16;
    for (const char* charset : {"utf-8", "utf-16", "gb18030", "iso-2022-jp", "shift_jis"}) {
      if (text::internal::DecodeFromCharsetInSteps(input, charset, step) !=
          text::DecodeFromCharset(input, charset)) {
        std::abort();
      }
    }
  }
  (void)utf8;
  return 0;
}
