// Splitting one fuzzer input into several texts: the pieces between 0xFF 0xFE
// pairs, so a seed file can hold a text and its markers side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ferrowick::fuzz {

inline std::vector<std::string_view> SplitInput(const uint8_t* data, size_t size, size_t pieces) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> out;
  while (out.size() + 1 < pieces) {
    size_t cut = input.find("\xFF\xFE");
    if (cut == std::string_view::npos) break;
    out.push_back(input.substr(0, cut));
    input.remove_prefix(cut + 2);
  }
  out.push_back(input);
  while (out.size() < pieces) out.push_back({});
  return out;
}

// A small integer taken from the first byte of a piece, for start and count
// arguments: -8 … 23.
inline int SmallInt(std::string_view piece) {
  return piece.empty() ? 0 : static_cast<int>(static_cast<uint8_t>(piece[0]) % 32) - 8;
}

}  // namespace ferrowick::fuzz
