#include "publish/pro/api_call.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "publish/page_text.h"
#include "publish/pro/api_json.h"
#include "publish/pro/api_signing.h"
#include "publish/pro/api_texts.h"
#include "publish/save_answer.h"
#include "text/codecs.h"
#include "text/text.h"

namespace ferrowick::publish::pro {
namespace {

using text::Text;

// Trimming comes before the cut, so outer blanks do not use up the kReasonChars allowance.
Text Reason(std::string_view text) {
  const Text line = TrimWhiteSpace(OneLine(text));
  return line.substr(0, text::CharactersLength(line, kReasonChars));
}

ApiAnswer Refused(std::string_view reason) { return {.done = false, .reason = Reason(reason)}; }

ApiAnswer Call(std::string_view url, http::ComRequestOptions options) {
  // A redirect is judged by its own status and body, not by the page it points to.
  options.no_redirect = true;
  return ReadApiAnswer(http::ComRequest(url, options));
}

}  // namespace

namespace {

// The answer's verdict and reason, apart from its status code.
ApiAnswer ReadAnswerBody(const http::ComResponse& response) {
  const int status = response.status_code.value_or(0);
  if (status == 0) return Refused(response.failure_text.value_or(""));
  const std::string status_text = std::to_string(status);

  const nlohmann::json answer = ParseApiJson(response.body);
  if (answer.is_object() && answer.contains("code")) {
    const nlohmann::json& code = answer["code"];
    if (status == 200 && code.is_number_integer() && code.get<long long>() == 0) {
      return {.done = true, .data = answer.value("data", nlohmann::json()).dump()};
    }
    const auto msg = answer.find("msg");
    if (msg != answer.end() && msg->is_string() && !msg->get_ref<const std::string&>().empty()) {
      return Refused(text::Utf8ToText(msg->get_ref<const std::string&>()));
    }
    return Refused(status_text);
  }

  // Not the API's JSON: the blog's error box, or some other page.
  // Whole: the statement it quotes may be longer than the reason shown.
  Text message = ErrorBoxMessage(text::Utf8ToText(response.body), response.body.size());
  if (message.empty()) {
    // A 200 answer that is not the API's (another page, JSON of another
    // shape, or JSON nested too deep to read) says so; any other status is
    // named by its code.
    return status == 200 ? Refused(text::Message(kUnreadableAnswer)) : Refused(status_text);
  }
  const int error = text::FindForward(message, kDatabaseErrorMarker);
  if (error > 0) message.erase(0, static_cast<std::size_t>(error - 1));
  return Refused(message);
}

}  // namespace

ApiAnswer ReadApiAnswer(const http::ComResponse& response) {
  ApiAnswer answer = ReadAnswerBody(response);
  answer.status_code = response.status_code.value_or(0);
  return answer;
}

Text ApiAddress(std::string_view site, std::string_view method, std::string_view query) {
  Text address = Text(site) + Text(kApiQuery) + Text(method);
  if (!query.empty()) address += "&" + Text(query);
  return address;
}

ApiAnswer ApiGet(std::string_view site, std::string_view method, std::string_view key) {
  http::ComRequestOptions options;
  options.method = http::kGet;
  return Call(ApiAddress(site, method, SignedFields(key, UnixNow())), std::move(options));
}

ApiAnswer ApiPostForm(std::string_view site, std::string_view method, std::string_view key,
                      std::string_view encoded_fields) {
  std::string body = SignedFields(key, UnixNow());
  // An empty key gives no signed fields, and the body must then not open with "&".
  if (!body.empty() && !encoded_fields.empty()) body += "&";
  body += encoded_fields;
  http::ComRequestOptions options;
  options.method = http::kPost;
  options.post_bytes = std::move(body);  // ASCII: form-encoded
  // The COM request's default Content-Type of a POST is the form's own.
  return Call(ApiAddress(site, method, ""), std::move(options));
}

// Takes no key: the caller puts the signed fields into the body itself, and `boundary` must be the
// one that body was built with.
ApiAnswer ApiPostMultipart(std::string_view site, std::string_view method,
                           const text::Bytes& body, std::string_view boundary) {
  http::ComRequestOptions options;
  options.method = http::kPost;
  options.post_bytes = body;
  options.header_text = "Content-Type: multipart/form-data; boundary=" + Text(boundary);
  return Call(ApiAddress(site, method, ""), std::move(options));
}

}  // namespace ferrowick::publish::pro
