// Whether a pattern can run over a Text subject's own GB18030 bytes, with no
// conversion of the subject to UTF-8, and give the same matches.
#pragma once

#include <string_view>

namespace ferrowick::regex::internal {

// True when every match of `pattern` (in the dialect, letter case ignored
// when `caseless`) consists of ASCII characters alone, matched the same way
// whether the subject is read as UTF-8 characters or as single bytes, and
// when the pattern looks at nothing outside its match. Allowed: ASCII
// literals, escaped punctuation, \t \n \r \f \e, \d \w \s, a single-digit
// back-reference, classes of those without negation, "(", "(?:", ")", "|",
// and the quantifiers. Everything else (".", "^", "$", negated classes, \D
// and the other negated types, \b, lookarounds, hexadecimal escapes, inline
// options, verbs …) answers false, as does any byte above 0x7F. With
// `caseless`, the letters k and s are refused too, inside classes and
// ranges included: ignoring case, UTF mode matches them to U+212A KELVIN
// SIGN and U+017F LONG S, and back-references, whose group may hold them.
//
// Over GB18030 bytes such a pattern can also match where an ASCII-looking
// trail byte of a two- or four-byte character begins; a match is sure only
// where it starts the subject or follows a byte below 0x80, which a caller
// checks for every match before it trusts the walk.
bool MatchesAsciiOnly(std::string_view pattern, bool caseless);

}  // namespace ferrowick::regex::internal
