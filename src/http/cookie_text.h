// Cookie text: cookies as name=value pairs separated by "; ". The cookies a
// response sets are merged into the cookie text a caller keeps, so they travel
// with the next request; names and values compare byte for byte, letter case
// included.
#pragma once

#include <string_view>

#include "text/text.h"

namespace ferrowick::http {

// The name of one cookie: the text before its first "=", trimmed; the whole
// cookie, trimmed, when it has no "=".
//   CookieName(" sid =42") == "sid"
text::Text CookieName(std::string_view cookie);

// True when the CookieName of some entry equals `name` exactly.
bool HasCookieName(const text::TextList& list, std::string_view name);

// 1-based number of the first entry equal to `text` byte for byte; -1 when
// none is.
int IndexOfText(const text::TextList& list, std::string_view text);

// The pieces of `text` split at `separator`, each exact repeat left out,
// joined by the separator again.
//   JoinDistinct("x=1; x=1; x=2", "; ") == "x=1; x=2"
text::Text JoinDistinct(std::string_view text, std::string_view separator);

// The cookies a response sets, as name=value pairs joined by "; ", from its
// header lines (a status line among them is passed over). Each line whose
// name, the text before its first ": ", is exactly "Set-Cookie" gives the text
// between "Set-Cookie:" and the first ";" after it when the line holds a ";",
// else the line with every "Set-Cookie:" (any letter case) removed; either is
// trimmed. A pair whose name or value holds a control byte (0x00-0x1F or
// 0x7F: a lone CR or a NUL that stayed inside a header line) is dropped, since
// it could never travel back in a Cookie line. Nothing follows the last pair.
//   CollectSetCookies("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\n"
//                     "set-cookie: x=9\r\nSet-Cookie:  b=2\r\n\r\n") == "a=1; b=2"
//   CollectSetCookies("Set-Cookie: a=x\ry\r\nSet-Cookie: b=2\r\n") == "b=2"
text::Text CollectSetCookies(std::string_view header_lines);

// A cookie text trimmed (Trim), and one space added when it then ends with
// ";", so that splitting it at "; " leaves no empty piece after that ";".
//   TidyCookies(" b=2;") == "b=2; "
text::Text TidyCookies(std::string_view cookies);

// `cookie_text` with `new_cookies` merged into it, both tidied first
// (TidyCookies). The new cookies come first in their own order; an old cookie
// follows only when no earlier entry has its name. Entries whose last eight
// bytes are exactly "=deleted" are dropped and exact repeats left out. The
// arguments are left as they are: a caller that keeps the cookie text stores
// the result there itself.
//   MergeCookies("a=1; b=2", "b=3; d=4")  == "b=3; d=4; a=1"
//   MergeCookies("a=1; b=2", "a=deleted") == "b=2"
//   MergeCookies("A=1", "a=2")            == "a=2; A=1"
text::Text MergeCookies(std::string_view cookie_text, std::string_view new_cookies);

}  // namespace ferrowick::http
