#include "extract/address.h"

#include <libxml/uri.h>

#include <cctype>
#include <memory>

#include "extract/name_hints.h"

namespace ferrowick::extract {
namespace {

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

xmlNode* FindElement(xmlNode* node, const char* name) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (xmlStrcasecmp(node->name, BAD_CAST name) == 0) return node;
    if (xmlNode* found = FindElement(node->children, name)) return found;
  }
  return nullptr;
}

}  // namespace

std::string ResolveAddress(std::string_view reference, std::string_view base) {
  const std::string ref(TrimSpaces(reference));
  if (base.empty()) return ref;
  const std::string base_text(base);
  std::unique_ptr<xmlChar, decltype(xmlFree)> built(
      xmlBuildURI(BAD_CAST ref.c_str(), BAD_CAST base_text.c_str()), xmlFree);
  if (built == nullptr) return ref;
  return reinterpret_cast<const char*>(built.get());
}

std::string BaseAddress(xmlDoc* doc, std::string_view page_address) {
  xmlNode* root = xmlDocGetRootElement(doc);
  xmlNode* head = root != nullptr ? FindElement(root->children, "head") : nullptr;
  xmlNode* base = head != nullptr ? FindElement(head->children, "base") : nullptr;
  if (base != nullptr) {
    const std::string_view href = Attribute(base, "href");
    if (!TrimSpaces(href).empty()) return ResolveAddress(href, page_address);
  }
  return std::string(page_address);
}

std::string HostOf(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme == address.npos) return {};
  std::string_view rest = address.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != rest.npos) rest.remove_prefix(at + 1);
  if (const std::size_t colon = rest.rfind(':'); colon != rest.npos && rest.find(']') == rest.npos)
    rest = rest.substr(0, colon);
  std::string host(rest);
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

}  // namespace ferrowick::extract
