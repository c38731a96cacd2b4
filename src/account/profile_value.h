// Packing any byte string into one INI value so that the profile reader and
// writer give it back byte for byte: the value stays on one line, keeps its
// blanks at both ends and an enclosing pair of quotes, and GB18030 text stays
// readable in the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferrowick::account {

// Percent-encoding of exactly the bytes the profile file would change: "%",
// every control byte (0x00-0x1F, CR and LF among them) and 0x7F, a space at
// either end, and a quote (" or ') as the first byte. Every other byte, "="
// and "[" and the bytes of GBK or four-byte GB18030 characters included, is
// written as it is.
//   EncodeProfileValue(" a=1\r\n[b]%") == "%20a=1%0D%0A[b]%25"
std::string EncodeProfileValue(std::string_view bytes);

// The bytes EncodeProfileValue packed; nullopt for a value it cannot have
// written (a "%" not followed by two hexadecimal digits).
std::optional<std::string> DecodeProfileValue(std::string_view value);

}  // namespace ferrowick::account
