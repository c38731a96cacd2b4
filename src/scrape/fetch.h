// The one kind of download the scrape makes: a GET through the Web request
// with every other parameter left out, for a list page or an article, ended
// early by the run's stop request.
#pragma once

#include <stop_token>
#include <string_view>
#include <utility>

#include "http/status_texts.h"
#include "http/web_request.h"
#include "scrape/download_board.h"

namespace ferrowick::scrape {

// Web request (url, GET): the decoded body, or the empty Text when
// the request fails. A stop request on `stop` ends a download in flight within
// about a second.
inline text::Text FetchPage(std::string_view url, std::stop_token stop = {}) {
  http::WebRequestOptions options;
  options.method = http::kGet;
  options.stop = std::move(stop);
  return http::WebRequest(url, options).text;
}

// The same download for an article: the decoded body, the numbered failure
// text ("711 发送请求失败!") when the request failed, and the outcome as the
// history records it (the status text, "200 OK" or "404 Not Found", or that
// failure text). An HTTP error status is an answer, not a failure.
inline FetchedPage FetchArticle(std::string_view url, std::stop_token stop = {}) {
  http::WebRequestOptions options;
  options.method = http::kGet;
  options.stop = std::move(stop);
  http::WebResponse response = http::WebRequest(url, options);
  text::Text failure;
  text::Text status = response.status_text.value_or(text::Text());
  if (http::status::IsFailureText(status)) failure = status;
  return FetchedPage(std::move(response.text), std::move(failure), std::move(status));
}

}  // namespace ferrowick::scrape
