/*
 * Tidies a typed site address; a field of nothing but spaces gives empty text.
 */
#include "publish/site_address.h"

namespace ferrowick::publish {

text::Text SiteAddress(std::string_view field_text) {
  text::Text site = text::Trim(field_text);
  if (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}

}  // namespace ferrowick::publish
