// The Web request's capture of a response: the fuzzer's bytes are the whole
// answer of a loopback server (status line, header lines, Set-Cookie and
// Location lines, body). Status, headers, cookies, location and body must come
// back without a crash, and the merged cookie text stays what the request
// returns.
#include <cstddef>
#include <cstdint>

#include "fuzz/http_answer.h"
#include "http/web_request.h"

using namespace ferrowick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::AnswerServer& server = fuzz::AnswerServer::Get();
  server.SetAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
  text::Text cookies = "sid=1; theme=dark";
  // No redirects: a Location line in the answer must never send the request
  // anywhere but the loopback server.
  http::WebResponse response = http::WebRequest(
      server.Url("/page"), {.cookie_text = &cookies, .no_redirect = true, .timeout_seconds = 2});
  if (response.returned_cookies && *response.returned_cookies != cookies &&
      response.returned_headers && !response.returned_headers->empty()) {
    __builtin_trap();
  }
  // Each header line comes back ending in CR LF, so a line that ended in a
  // bare LF grows by one byte; nothing else is added.
  if (response.returned_headers && response.returned_headers->size() > 2 * size + 2) {
    __builtin_trap();
  }
  return 0;
}
