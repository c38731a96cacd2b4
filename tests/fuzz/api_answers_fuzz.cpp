// The emlog pro client's readers of an API answer, over any body a blog may
// send: the verdict and reason of a call (login, categories, draft list,
// post, upload alike), then the members read from a done answer's data (the
// category ids, the new article's id, the uploaded image's address). None may
// crash or recurse without end on deep JSON; a reason stays one short line,
// and an image address is always an http(s) one fit for a src attribute.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "http/com_request.h"
#include "publish/pro/answer_data.h"
#include "publish/pro/api_call.h"
#include "publish/pro/api_texts.h"

using namespace ferrowick;

namespace {

void ReadData(std::string_view data) {
  publish::pro::CategoryIds(data);
  publish::pro::ArticleId(data);
  if (const auto address = publish::pro::UploadedAddress(data)) {
    std::string scheme = address->substr(0, address->find(':'));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") __builtin_trap();
    if (address->find_first_of("\"'<> \t\r\n") != std::string::npos) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // The first byte picks the status: most inputs are read as 200 answers.
  for (int status : {200, size > 0 && data[0] % 4 == 0 ? 500 : 400}) {
    http::ComResponse response;
    response.status_code = status;
    response.body = std::string(body);
    const publish::pro::ApiAnswer answer = publish::pro::ReadApiAnswer(response);
    if (answer.reason.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    // Each character of the reason takes at most four bytes of GB18030.
    if (answer.reason.size() > 4 * publish::pro::kReasonChars) __builtin_trap();
    if (answer.done) ReadData(answer.data);
  }
  ReadData(body);
  return 0;
}
