// One call of the emlog pro REST API through the COM request, and what its
// answer says: done (HTTP 200, JSON, code 0, with its data) or refused with
// a reason. Reads go as GET with their parameters in the query; writes as a
// POST form (form-urlencoded, or multipart for a file), never JSON, which the
// blog does not read. The key is never sent: each call is signed
// (SignedFields), in the query of a GET and first in the body of a POST.
#pragma once

#include <string>
#include <string_view>

#include "http/com_request.h"
#include "text/text.h"

namespace ferrowick::publish::pro {

struct ApiAnswer {
  bool done = false;    // HTTP 200, a JSON object, code 0
  text::Text reason{};  // when not done: why, on one line (Text)
  // When done: the answer's "data" as JSON text ("null" when it has none),
  // which the caller parses for the members it reads.
  std::string data{};
  int status_code = 0;  // the HTTP status of the answer; 0 for none
};

// Reads one answer. Not done, with its reason, for:
//   - no answer: the request's failure text ("711 发送请求失败!");
//   - a JSON object whose code is not 0, or any JSON answer whose status is
//     not 200: its "msg" ("auth error", "api is closed", "未注册的版本"), or
//     the status code when it has none;
//   - the blog's HTML error box (a database error answers 200 text/html):
//     its message from "error: " on ("error: 1406 , Data too long for column
//     'title' at row 1"), or the whole message when it has no such part;
//   - anything else: "接口返回的内容无法解析" when the status is 200 (a page
//     that is not the API's, JSON of another shape, or JSON nested deeper
//     than kMaxJsonDepth), else the status code ("404").
// Reasons are put on one line, trimmed and cut to kReasonChars characters.
ApiAnswer ReadApiAnswer(const http::ComResponse& response);

// The address of `method` on the blog at `site` (Text): the site, "/?rest-api="
// and the method, then "&" and `query` when it is not empty.
//   ApiAddress("http://b", "sort_list", "") == "http://b/?rest-api=sort_list"
text::Text ApiAddress(std::string_view site, std::string_view method, std::string_view query);

// GET of `method`, signed with `key` (UTF-8) in the query.
ApiAnswer ApiGet(std::string_view site, std::string_view method, std::string_view key);

// POST of `method` with a form-urlencoded body: the signed fields, then
// `encoded_fields` (pairs already form-encoded, joined by "&").
ApiAnswer ApiPostForm(std::string_view site, std::string_view method, std::string_view key,
                      std::string_view encoded_fields);

// POST of `method` with a multipart/form-data `body` whose parts are divided
// by `boundary`.
ApiAnswer ApiPostMultipart(std::string_view site, std::string_view method,
                           const text::Bytes& body, std::string_view boundary);

}  // namespace ferrowick::publish::pro
