/*
 * Skips leading spaces and one plus sign, then parses the longest decimal prefix.
 */
#include "scrape/field_number.h"

#include <charconv>

namespace ferrowick::scrape {

int FieldNumber(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;  // from_chars reads '-' but not '+'
  int value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  // With no digits, or with a number too large such as 99999999999, `error` is set and the result
  // is 0.
  return error == std::errc() ? value : 0;
}

}  // namespace ferrowick::scrape
