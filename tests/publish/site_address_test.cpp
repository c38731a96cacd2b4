// The blog site address the login takes from the site field.
#include "publish/site_address.h"

#include <gtest/gtest.h>

#include <string>

namespace ferrowick::publish::testing {
namespace {

TEST(SiteAddress, TrimsSpacesAndOneTrailingSlash) {
  struct Case {
    std::string field, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"http://127.0.0.1:18632", "http://127.0.0.1:18632"},
           {"http://127.0.0.1:18632/", "http://127.0.0.1:18632"},
           {"  http://127.0.0.1:18632/  ", "http://127.0.0.1:18632"},
           {"http://127.0.0.1/blog/", "http://127.0.0.1/blog"},
           // Full-width spaces (A1 A1) typed with a Chinese input method.
           {"\xA1\xA1http://blog.test\xA1\xA1", "http://blog.test"},
           {"http://blog.test//", "http://blog.test/"},  // only one slash goes
           {"http://blog.test/ /", "http://blog.test/ "},  // inner spaces stay
           {"/", ""},
           {"   ", ""},
           {"", ""},
       }) {
    SCOPED_TRACE("[" + c.field + "]");
    EXPECT_EQ(SiteAddress(c.field), c.want);
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
