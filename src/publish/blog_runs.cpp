#include "publish/blog_runs.h"

#include "publish/login_run.h"
#include "publish/posting_loop.h"
#include "ui/blog_kind.h"

namespace ferrowick::publish {

bool RunBlogLogin(PublishContext& context) {
  return RunClientLogin(context, ui::SelectedBlogKind(*context.window));
}

void RunBlogPosting(PublishContext& context) {
  const std::optional<BlogLogin> login = context.session->Snapshot().login;
  if (!login) {
    context.window->Events().LoginNeeded();
    return;
  }
  RunClientPosting(context, login->kind, login->site);
}

}  // namespace ferrowick::publish
