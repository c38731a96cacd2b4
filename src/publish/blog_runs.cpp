/*
 * Sends a login or posting run to the implementation for the blog kind selected in the window; any
 * kind other than kEmlogPro takes the plain path.
 */
#include "publish/blog_runs.h"

#include "publish/login.h"
#include "publish/posting.h"
#include "publish/pro/pro_login.h"
#include "publish/pro/pro_posting.h"
#include "ui/blog_kind.h"

namespace ferrowick::publish {

bool RunBlogLogin(PublishContext& context) {
  if (ui::SelectedBlogKind(*context.window) == ui::BlogKind::kEmlogPro) {
    return pro::RunProLogin(context);
  }
  return RunLogin(context);
}

void RunBlogPosting(PublishContext& context) {
  // Read afresh here, so a selection changed since the login decides this run.
  if (ui::SelectedBlogKind(*context.window) == ui::BlogKind::kEmlogPro) {
    pro::RunProPosting(context);
  } else {
    RunPosting(context);
  }
}

}  // namespace ferrowick::publish
