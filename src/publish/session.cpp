#include "publish/session.h"

#include <utility>

#include "http/cookie_text.h"

namespace ferrowick::publish {

text::Text Session::MergeCookies(text::Text returned_cookies) {
  std::lock_guard lock(mutex_);
  return http::MergeCookies(state_.cookies, returned_cookies);
}

}  // namespace ferrowick::publish
