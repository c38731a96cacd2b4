#include "scrape/field_number.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

namespace ferrowick::scrape {
namespace {

TEST(FieldNumber, ReadsTheLeadingNumber) {
  struct Case {
    std::string_view text;
    int want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"5", 5},
           {"16", 16},
           {"0", 0},
           {"-3", -3},
           {"+4", 4},
           {"  7", 7},          // leading spaces are skipped
           {"12abc", 12},       // the rest after the digits is ignored
           {"abc", 0},          // not a number
           {"", 0},             // empty
           {"   ", 0},          // only spaces
           {"-", 0},            // a sign alone
           {"99999999999", 0},  // beyond the int range
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FieldNumber(c.text), c.want);
  }
}

}  // namespace
}  // namespace ferrowick::scrape
