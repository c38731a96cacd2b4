// The request methods of both HTTP clients. A caller names a method by its
// number in the one verb table both clients share (GET is 0, POST is 1), as
// the clients' callers have always passed it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace ferrowick::http {

// A method number: the index of its verb in kMethodVerbs. Any int converts
// (static_cast<Method>(9)); a number outside 0 … 7 names no verb, and each
// client says what it sends for one.
//   WebRequest(url, {.method = http::kPost, .post_text = body});
enum Method : int {
  kGet = 0,
  kPost = 1,
  kHead = 2,
  kPut = 3,
  kOptions = 4,
  kDelete = 5,
  kTrace = 6,
  kConnect = 7,
};

// The verbs on the request line, in method-number order.
inline constexpr std::array<std::string_view, 8> kMethodVerbs = {
    "GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};

// True for the numbers 0 … 7, the methods kMethodVerbs holds a verb for.
//   IsTableMethod(kConnect) == true; IsTableMethod(static_cast<Method>(8)) == false
constexpr bool IsTableMethod(Method method) {
  return method >= 0 && static_cast<std::size_t>(method) < kMethodVerbs.size();
}

}  // namespace ferrowick::http
