// The blog session shared by the login and the posting runs: the blog site
// address, the session cookie text, the form token, the blog's offset from
// UTC and the login that succeeded (its blog kind and site). Readers get a whole, consistent copy;
// writers replace whole values, and the cookies a response sets are merged in under the same lock,
// so a login and a posting run that overlap never see a half-written value
// and never undo each other's cookies.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "publish/posting_history.h"
#include "publish/posting_stop.h"
#include "scrape/rules.h"
#include "text/text.h"
#include "ui/blog_kind.h"
#include "ui/window.h"

namespace ferrowick::publish {

// A login that succeeded: the kind of blog it spoke to and the site it
// logged in to. The posting run that 发帖测试 starts posts to this blog as
// this kind, whatever 博客类型 and the site field say by then.
struct BlogLogin {
  ui::BlogKind kind = ui::BlogKind::kEmlog6;
  text::Text site;
};

struct SessionState {
  text::Text site;     // blog site address: the site field at window creation, then at each login
  text::Text cookies;  // session cookie text
  text::Text token;    // form token of the write page
  // The emlog 6 blog's offset from UTC in seconds east, learnt from the
  // write page's postdate at the login (BlogUtcOffset); empty when the page
  // showed no readable time, and the posts are dated on the local clock.
  std::optional<int> blog_utc_offset;
  // Empty until a login succeeds, and again from the start of every login
  // until it has succeeded: a failed login leaves no login to post with.
  std::optional<BlogLogin> login;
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
  void SetBlogUtcOffset(std::optional<int> offset) {
    std::lock_guard lock(mutex_);
    state_.blog_utc_offset = offset;
  }
  void SetLogin(std::optional<BlogLogin> login) {
    std::lock_guard lock(mutex_);
    state_.login = std::move(login);
  }

  // Merges the cookies one response set (name=value pairs joined by "; ")
  // into the session cookie text by the cookie merge rules, as a request that
  // was handed the session cookie text would have done in place; returns the
  // merged text.
  //   cookies "a=1; b=2", MergeCookies("b=3") -> "b=3; a=1"
  text::Text MergeCookies(std::string_view returned_cookies);

 private:
  mutable std::mutex mutex_;
  SessionState state_;
};

// What the login and posting routines work with; both pointers outlive them.
struct PublishContext {
  ui::Window* window = nullptr;
  Session* session = nullptr;
  // The record of earlier posts; empty: none (every row is posted and
  // nothing is recorded).
  OpenPostingHistory open_history = nullptr;
  // The rules of the posting run, taken by the front end when the run is
  // started (the window's controls at the click, ferrowick-run's prepared
  // rule set): the run reads its option boxes here, 存为草稿 (drafts),
  // 跳过已发布 (skip_posted) and 图片上传到博客 (upload_images), so a box
  // ticked during a run waits for the next one.
  scrape::Rules rules = {};
  // The run's stop request (the stop button, ferrowick-run's stop signal):
  // it ends a wait between two posts (发布间隔) and with it the run. Each
  // posting run gets its own (runner::Runner::PostingContext).
  std::shared_ptr<PostingStop> stop = std::make_shared<PostingStop>();
};

}  // namespace ferrowick::publish
