#include "publish/blog_runs.h"

#include "publish/admin_pages.h"
#include "publish/login_run.h"
#include "publish/posting_loop.h"
#include "text/codecs.h"
#include "ui/blog_kind.h"
#include "ui/log.h"

namespace ferrowick::publish {

bool RunBlogLogin(PublishContext& context) {
  return RunClientLogin(context, ui::SelectedBlogKind(*context.window));
}

void RunBlogPosting(PublishContext& context) {
  const std::optional<BlogLogin> login = context.session->Snapshot().login;
  if (!login) {
    ui::AppendLog(*context.window, text::Message(kLoginNeeded));
    return;
  }
  RunClientPosting(context, login->kind, login->site);
}

}  // namespace ferrowick::publish
