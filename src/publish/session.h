// The blog session shared by the login and the posting runs: the blog site
// address, the session cookie text and the form token. Readers get a whole,
// consistent copy; writers replace whole values.
#pragma once

#include <mutex>

#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::publish {

struct SessionState {
  text::Text site;     // blog site address, taken at window creation
  text::Text cookies;  // session cookie text
  text::Text token;    // form token of the write page
};

class Session {
 public:
  SessionState Snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
  }
  void SetSite(text::Text site) {
    std::lock_guard lock(mutex_);
    state_.site = std::move(site);
  }
  void SetCookies(text::Text cookies) {
    std::lock_guard lock(mutex_);
    state_.cookies = std::move(cookies);
  }
  void SetToken(text::Text token) {
    std::lock_guard lock(mutex_);
    state_.token = std::move(token);
  }

 private:
  mutable std::mutex mutex_;
  SessionState state_;
};

// What the login and posting routines work with; both pointers outlive them.
struct PublishContext {
  ui::Window* window = nullptr;
  Session* session = nullptr;
};

}  // namespace ferrowick::publish
