// Reading a window field as a whole number, the way the scrape reads its
// thread count and page count.
#pragma once

#include <string_view>

namespace ferrowick::scrape {

// The number that `text` starts with: ASCII spaces at its start are skipped,
// then an optional sign and decimal digits are read; the rest is ignored. A
// text that does not start with a number, or a number beyond the int range,
// counts as 0.
//   FieldNumber("5") == 5, FieldNumber(" -3") == -3, FieldNumber("abc") == 0,
//   FieldNumber("12个") == 12, FieldNumber("") == 0
int FieldNumber(std::string_view text);

}  // namespace ferrowick::scrape
