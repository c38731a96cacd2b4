// The Retry-After header of an answer (429, 503 and the like): how long the
// server asks a client to wait before it asks again.
#pragma once

#include <ctime>
#include <optional>
#include <string_view>

namespace ferrowick::http {

// The seconds the first Retry-After line of `header_block` asks for: its
// delay-seconds, or the time from `now` to its HTTP date (0 for a date
// already past); nullopt when there is no such line or it says neither.
//   RetryAfterSeconds("HTTP/1.1 429 x\r\nRetry-After: 2\r\n\r\n", t) == 2
//   RetryAfterSeconds("…Retry-After: Wed, 21 Oct 2015 07:28:00 GMT…", that − 30) == 30
std::optional<long> RetryAfterSeconds(std::string_view header_block, std::time_t now);

}  // namespace ferrowick::http
