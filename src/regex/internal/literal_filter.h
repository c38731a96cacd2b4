// A byte check that lets a fixed pattern skip a subject before any matching:
// whether a Text can hold, where the dialect's matching would see it, an
// ASCII text that every match of the pattern contains.
#pragma once

#include <string_view>

namespace ferrowick::regex::internal {

// False only when no match of a pattern that requires `literal` (ASCII) can
// be found in `text` (GB18030): `text` holds `literal` nowhere, in any letter
// case when `ignore_case`. Ignoring case, the dialect's "s" and "k" also match
// the one other character each pairs with in Unicode, U+017F (long s) and
// U+212A (Kelvin sign), so each also counts in its four GB18030 bytes. Every
// other character of `literal` is ASCII, which GB18030 writes as the same
// single byte, so a byte search finds each place a match could hold it (and
// maybe more: an ASCII trail byte of a double-byte character counts too).
//   MayHoldLiteral("<META CHARSET=x>", "charset=", true) == true
//   MayHoldLiteral("<meta charset x>", "charset=", true) == false
bool MayHoldLiteral(std::string_view text, std::string_view literal, bool ignore_case);

}  // namespace ferrowick::regex::internal
