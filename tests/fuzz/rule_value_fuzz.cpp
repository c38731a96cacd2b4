// The packing of one [规则] value: decoding any value a file may hold must not
// crash or read past it, and any byte string packed and unpacked comes back
// byte for byte on one line of the file (no control byte, no "%" that is not
// an escape, no blank or quote where the profile reader would drop it).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account/profile_value.h"

using namespace ferrowick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // A decoded value is never longer than the value.
  if (const std::optional<std::string> decoded = account::DecodeProfileValue(input)) {
    if (decoded->size() > input.size()) __builtin_trap();
  }
  const std::string packed = account::EncodeProfileValue(input);
  for (const char c : packed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) __builtin_trap();
  }
  if (!packed.empty() && (packed.front() == ' ' || packed.back() == ' ' || packed.front() == '"' ||
                          packed.front() == '\'')) {
    __builtin_trap();
  }
  const std::optional<std::string> unpacked = account::DecodeProfileValue(packed);
  if (!unpacked || *unpacked != input) __builtin_trap();
  return 0;
}
