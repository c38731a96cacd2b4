#include "http/page_utf8.h"

#include "http/response_decoding.h"
#include "text/codecs.h"

namespace ferrowick::http {

std::string DecodePageUtf8(std::string_view body) {
  const std::string_view as_text = body.substr(0, body.find('\0'));
  if (text::IsValidUtf8(as_text)) return std::string(as_text);
  return text::TextToUtf8(DecodeResponseText(body));
}

}  // namespace ferrowick::http
