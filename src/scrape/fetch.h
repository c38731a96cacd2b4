// The one kind of download the scrape makes: a GET through the Web request
// with every other parameter left out, for a list page or an article, ended
// early by the run's stop request, over the calling thread's kept connection
// when the run keeps them, and with the run's download settings (retries,
// the gap between requests, proxy, User-Agent, cookie, trusted certificates)
// when it has them.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string_view>

#include "scrape/download_board.h"
#include "scrape/download_connections.h"

namespace ferrowick::scrape {

// The same download for an article: the decoded body, the numbered failure
// text ("711 发送请求失败!") when the request failed, and the outcome as the
// history records it (the status text, "200 OK" or "404 Not Found", or that
// failure text). An HTTP error status is an answer, not a failure. A stop
// request on `stop` ends a download in flight within about a second. With
// `connections`, the request goes over the calling thread's kept connection
// (the same bytes on the wire and the same result) and follows the run's
// settings: with retries, a connection failure, a time-out or the answers
// 408, 429, 500, 502, 503 and 504 are tried again (DownloadRetried) after
// 1 s, 2 s, 4 s … (at most 60 s, a little jitter added) or what Retry-After
// asks (at most 300 s); what comes back is the last try's, and a stop ends a
// wait at once, leaving the try before it.
FetchedPage FetchArticle(std::string_view url, std::stop_token stop = {},
                         DownloadConnections* connections = nullptr);

// Web request (url, GET): the decoded body, or the empty Text when the
// request fails; otherwise as FetchArticle.
inline text::Text FetchPage(std::string_view url, std::stop_token stop = {},
                            DownloadConnections* connections = nullptr) {
  return FetchArticle(url, std::move(stop), connections).page;
}

// The wait before retry `attempt` (0 for the first retry): 1 s, 2 s, 4 s …
// at most 60 s, with up to a quarter more at random (never past 60 s); or,
// when the answer's Retry-After says so, that many seconds (at most 300 s).
std::chrono::milliseconds RetryWait(int attempt, std::optional<long> retry_after_seconds);

}  // namespace ferrowick::scrape
