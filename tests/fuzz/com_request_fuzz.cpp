// The COM request's capture of a response: the fuzzer's bytes are the whole
// answer of a loopback server. Status code, header text and Set-Cookie capture
// must come back without a crash; the header text holds only the answer's
// lines, each ending in CR LF.
#include <cstddef>
#include <cstdint>

#include "fuzz/http_answer.h"
#include "http/com_request.h"

using namespace ferrowick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::AnswerServer& server = fuzz::AnswerServer::Get();
  server.SetAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
  text::Text cookies = "sid=1; theme=dark";
  http::ComResponse response = http::ComRequest(
      server.Url("/admin/"), {.cookie_text = &cookies, .no_redirect = true, .timeout_seconds = 2});
  // Each header line comes back ending in CR LF, so a line that ended in a
  // bare LF grows by one byte; nothing else is added.
  if (response.returned_headers && response.returned_headers->size() > 2 * size + 2) {
    __builtin_trap();
  }
  if (response.body.size() > size) __builtin_trap();
  return 0;
}
