/*
 * Merges cookies into the shared state, reading and writing under one lock so that concurrent
 * merges are not lost.
 */
#include "publish/session.h"

#include <utility>

#include "http/cookie_text.h"

namespace ferrowick::publish {

text::Text Session::MergeCookies(std::string_view returned_cookies) {
  std::lock_guard lock(mutex_);
  state_.cookies = http::MergeCookies(state_.cookies, returned_cookies);
  return state_.cookies;
}

}  // namespace ferrowick::publish
