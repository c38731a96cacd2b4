// NormalizeHeaders, HeaderValue, CollectSetCookies and MergeCookies on random
// header blocks, names and cookie texts. Collected cookies never hold a
// control byte. Normalising keeps every byte after each colon, so
// the result is never longer than the input; merging never loses the bounds
// of its inputs.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "http/cookie_text.h"
#include "http/header_text.h"

using namespace ferrowick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto p = fuzz::SplitInput(data, size, 4);
  const text::Text normalized = http::NormalizeHeaders(p[0]);
  if (normalized.size() > p[0].size()) __builtin_trap();
  const text::Text value = http::HeaderValue(p[0], p[1]);
  if (value.size() > p[0].size()) __builtin_trap();
  http::HeaderValue(normalized, p[1]);
  http::CapitalizeFirst(p[1]);

  for (const char c : http::CollectSetCookies(p[0])) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) __builtin_trap();
  }

  const text::Text merged = http::MergeCookies(p[2], p[3]);
  // Trimming may add one space after a final ";" on each side, and the
  // merge adds "; " between the two parts at most once per entry.
  if (merged.size() > 3 * (p[2].size() + p[3].size()) + 4) __builtin_trap();
  // Stored back over the cookie text, as the clients do, it is the same text.
  text::Text cookie_text(p[2]);
  cookie_text = http::MergeCookies(cookie_text, p[3]);
  if (merged != cookie_text) __builtin_trap();
  http::JoinDistinct(p[0], p[1]);
  http::CookieName(p[2]);
  return 0;
}
