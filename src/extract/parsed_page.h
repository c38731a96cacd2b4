// A page parsed by libxml2's HTML parser (forgiving, no network, no error
// output) from UTF-8 text, owning its tree. A meta charset in the text is
// ignored: the text is UTF-8 whatever the page once declared.
#pragma once

#include <libxml/HTMLparser.h>

#include <memory>
#include <string_view>

namespace ferrowick::extract {

class ParsedPage {
 public:
  // `address` is the page's own address, kept as the document's URL.
  ParsedPage(std::string_view utf8, std::string_view address);
  xmlDoc* doc() const { return doc_.get(); }
  xmlNode* root() const { return doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr; }

 private:
  struct Free {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
  };
  std::unique_ptr<xmlDoc, Free> doc_;
};

}  // namespace ferrowick::extract
