#include "extract/parsed_page.h"

#include <string>

namespace ferrowick::extract {

ParsedPage::ParsedPage(std::string_view utf8, std::string_view address) {
  const std::string url(address);
  // An empty page still gives a tree: libxml2 returns none for no bytes.
  const std::string_view bytes = utf8.empty() ? std::string_view("<html></html>") : utf8;
  doc_.reset(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()),
                            url.empty() ? nullptr : url.c_str(), "UTF-8",
                            HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                HTML_PARSE_NONET | HTML_PARSE_COMPACT | HTML_PARSE_IGNORE_ENC));
}

}  // namespace ferrowick::extract
