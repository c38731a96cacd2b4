// The one kind of download the scrape makes: a GET through the Web request
// with every other parameter left out.
#pragma once

#include <string_view>

#include "http/web_request.h"

namespace ferrowick::scrape {

// Web request (url, GET): the decoded body, or the empty Text when
// the request fails.
inline text::Text FetchPage(std::string_view url) {
  http::WebRequestOptions options;
  options.method = http::kGet;
  return http::WebRequest(url, options).text;
}

}  // namespace ferrowick::scrape
