// The one kind of download the scrape makes: a GET through the Web request
// with every other parameter left out, for a list page or an article, ended
// early by the run's stop request, over the calling thread's kept connection
// when the run keeps them.
#pragma once

#include <stop_token>
#include <string_view>
#include <utility>

#include "http/status_texts.h"
#include "http/web_request.h"
#include "scrape/download_board.h"
#include "scrape/download_connections.h"

namespace ferrowick::scrape {

// Web request (url, GET): the decoded body, or the empty Text when
// the request fails. A stop request on `stop` ends a download in flight within
// about a second. With `connections`, the request goes over the calling
// thread's kept connection (the same bytes on the wire and the same result).
inline text::Text FetchPage(std::string_view url, std::stop_token stop = {},
                            DownloadConnections* connections = nullptr) {
  http::WebRequestOptions options;
  options.method = http::kGet;
  options.stop = std::move(stop);
  if (connections != nullptr) options.connection = connections->ForThisThread();
  return http::WebRequest(url, options).text;
}

// Whether `response` is a redirect the request did not follow: a 301, 302,
// 303, 307 or 308 with a Location, which the Web request hands back as it is
// when the target's scheme is refused or the chain is longer than ten.
inline bool IsUnfollowedRedirect(const http::WebResponse& response) {
  const std::string_view status =
      response.status_text ? std::string_view(*response.status_text) : std::string_view();
  const bool redirect = status.starts_with("301") || status.starts_with("302") ||
                        status.starts_with("303") || status.starts_with("307") ||
                        status.starts_with("308");
  return redirect && (status.size() == 3 || status[3] == ' ') && response.returned_location &&
         !response.returned_location->empty();
}

// The same download for an article: the decoded body, the numbered failure
// text ("711 发送请求失败!") when the request failed, and the outcome as the
// history records it (the status text, "200 OK" or "404 Not Found", or that
// failure text). An HTTP error status is an answer, not a failure; a redirect
// that was not followed (refused, or looping past ten) is the redirect's
// failure, "709 重定向设置失败!", with nothing of its page kept.
inline FetchedPage FetchArticle(std::string_view url, std::stop_token stop = {},
                                DownloadConnections* connections = nullptr) {
  http::WebRequestOptions options;
  options.method = http::kGet;
  options.stop = std::move(stop);
  if (connections != nullptr) options.connection = connections->ForThisThread();
  http::WebResponse response = http::WebRequest(url, options);
  if (IsUnfollowedRedirect(response)) {
    const text::Text redirect_failure(http::status::kRedirectOptionFailed);
    return FetchedPage(text::Text(), redirect_failure, redirect_failure);
  }
  text::Text failure;
  text::Text status = response.status_text.value_or(text::Text());
  if (http::status::IsFailureText(status)) failure = status;
  return FetchedPage(std::move(response.text), std::move(failure), std::move(status));
}

}  // namespace ferrowick::scrape
