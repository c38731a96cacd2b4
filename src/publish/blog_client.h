// What a posting run and a login ask of a blog, whatever kind it is: log in,
// name the categories it listed, post one article. The emlog 6 client speaks
// its admin pages (emlog6_client.h), the emlog pro client its REST API
// (pro/pro_client.h); the one login run (login_run.h) and the one posting
// loop (posting_loop.h) drive either.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "publish/image_step.h"
#include "publish/session.h"
#include "text/text.h"
#include "ui/blog_kind.h"

namespace ferrowick::publish {

// One Results row as the posting loop hands it over.
struct Article {
  text::Text title;    // the "标题" cell
  text::Text content;  // the "内容" cell, as scraped
  // Seconds after the run's one publish time that this post is dated: how
  // often the run sent the same title before (0 for the first).
  int later_seconds = 0;
  // The run's image step when its rules say 图片上传到博客 and the client
  // takes images (BlogClient::Images); the client rewrites the content
  // through it when it is about to send the post. Null: the content goes as
  // it is.
  ImageStep* images = nullptr;
};

enum class PostResult {
  kPublished,        // the blog took the post and shows it
  kDraft,            // the blog took the post as a draft
  kFailed,           // this post was refused; `reason` says why
  kSessionOver,      // refused because the login no longer holds: no later post can succeed
  kBlogRefusesMore,  // refused because the blog takes no more posts: no later post can succeed
};

// What a post that went out carries into the history.
struct SentPost {
  text::Text category;      // the category id sent
  text::Text publish_time;  // the publish time sent
  int status_code = 0;      // the status the history keeps (0 for no answer)
};

struct PostOutcome {
  PostResult result = PostResult::kFailed;
  text::Text reason;    // kFailed, kSessionOver, kBlogRefusesMore: one line
  std::string blog_id;  // kPublished, kDraft: the article's id where the blog names it
  // Empty for a post refused before anything was sent.
  std::optional<SentPost> sent;
};

// The outcome of a login: on failure the one line the label and the log show.
struct LoginOutcome {
  bool logged_in = false;
  text::Text message;
};

// A client is made for one login or one posting run against one site. It
// reads what the run needs when it is made (the password or key from the
// window; 存为草稿 and 图片上传到博客 from the run's rules, handed to it by
// OpenBlogClient) and takes the run's one publish time then.
class BlogClient {
 public:
  virtual ~BlogClient() = default;
  // Runs the blog's login requests and keeps what posting needs in the
  // session. Shows nothing: the login run shows the outcome.
  virtual LoginOutcome Login() = 0;
  // The category ids the last successful Login found, in the blog's order.
  virtual std::vector<text::Text> Categories() const = 0;
  // Posts one article; the category is read afresh from 组合框1. Logs only
  // what belongs to this article's own requests (the image lines).
  virtual PostOutcome Post(const Article& article) = 0;
  // How this blog takes an article's images; null when it takes none. The
  // posting loop makes the run's one image step over it.
  virtual ImageUploader* Images() { return nullptr; }
};

// The client of `kind` for the blog at `site`, working with `context`'s
// window and session and the option boxes of its rules.
std::unique_ptr<BlogClient> OpenBlogClient(ui::BlogKind kind, PublishContext& context,
                                           const text::Text& site);

}  // namespace ferrowick::publish
