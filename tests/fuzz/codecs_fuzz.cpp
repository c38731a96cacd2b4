// UrlDecode, the UTF-8 and UTF-16 conversions and DecodeResponseText on random
// bytes: none may crash, read past the input or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/response_decoding.h"
#include "text/codecs.h"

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
  (void)utf8;
  return 0;
}
