// Addresses found in a page, made absolute against the page's own address
// (or its <base href>), with libxml2's URI resolution (RFC 3986).
#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace ferrowick::extract {

// `reference` resolved against `base`; `reference` itself (trimmed) when
// either cannot be read as an address or `base` is empty.
//   ResolveAddress("../b.png", "http://h/x/y/a.html") == "http://h/x/b.png"
std::string ResolveAddress(std::string_view reference, std::string_view base);

// The address the page's relative addresses resolve against: its first
// <base href> resolved against `page_address`, else `page_address`.
std::string BaseAddress(xmlDoc* doc, std::string_view page_address);

// The host of an absolute address, lower case; empty when it has none.
std::string HostOf(std::string_view address);

}  // namespace ferrowick::extract
