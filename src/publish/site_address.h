// The blog site address as the login takes it from the site field.
#pragma once

#include <string_view>

#include "text/text.h"

namespace ferrowick::publish {

// `field_text` without spaces (ASCII and full-width) at both ends and then
// without one trailing "/", so that the fixed admin paths, which start with
// "/", join it without a doubled slash.
//   SiteAddress(" http://blog.test/ ") == "http://blog.test"
//   SiteAddress("http://blog.test//") == "http://blog.test/"
text::Text SiteAddress(std::string_view field_text);

}  // namespace ferrowick::publish
