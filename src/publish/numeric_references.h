// Characters beyond the Basic Multilingual Plane written as HTML numeric
// character references. A blog whose database speaks MySQL's three-byte
// "utf8" refuses any text holding such a character (emoji, the rare CJK of
// plane 2), and the whole post is lost; every blog stores the reference and
// every browser shows it as the character.
#pragma once

#include <string>
#include <string_view>

namespace ferrowick::publish {

// Appends `utf8` to `out` with every character outside U+0000 … U+FFFF (each
// well-formed four-byte sequence) written as "&#x", its code point in
// upper-case hex and ";". Everything else, characters of the BMP included,
// is appended byte for byte.
void AppendReferencingBeyondBmp(std::string& out, std::string_view utf8);

// `utf8` as AppendReferencingBeyondBmp writes it; a text without such a
// character is handed back without a copy.
//   ReferenceBeyondBmp("a\xF0\x9F\x98\x80") == "a&#x1F600;"  (U+1F600)
//   ReferenceBeyondBmp("\xF0\xA0\x80\x80") == "&#x20000;"     (U+20000)
//   ReferenceBeyondBmp("\xE2\x82\xAC") == "\xE2\x82\xAC"      (U+20AC stays)
std::string ReferenceBeyondBmp(std::string utf8);

}  // namespace ferrowick::publish
