#include "publish/login_run.h"

#include <memory>

#include "publish/admin_pages.h"
#include "publish/blog_client.h"
#include "text/codecs.h"
#include "ui/run_boundary.h"

namespace ferrowick::publish {
namespace {

using text::Text;

bool LogIn(BlogClient& client, ui::Window& window, Session& session, const BlogLogin& login) {
  const LoginOutcome outcome = client.Login();
  window.ShowStatusLabel();
  if (!outcome.logged_in) {
    window.SetStatusText(outcome.message);
    window.Events().LoginFailed(outcome.message);
    return false;
  }
  for (const Text& category : client.Categories()) window.AddCategory(category);
  session.SetLogin(login);
  // Only now, with the categories and the login in place, can a post that
  // starts on seeing this line succeed.
  window.SetStatusText(text::Message(kLoginSucceeded));
  window.Events().LoginSucceeded();
  return true;
}

}  // namespace

bool RunClientLogin(PublishContext& context, ui::BlogKind kind) {
  Session& session = *context.session;
  const Text site = session.Snapshot().site;
  session.SetLogin(std::nullopt);
  bool logged_in = false;
  ui::RunReported(context.window->Events(), ui::RunKind::kLogin, [&] {
    const std::unique_ptr<BlogClient> client = OpenBlogClient(kind, context, site);
    logged_in = LogIn(*client, *context.window, session, BlogLogin{.kind = kind, .site = site});
  });
  return logged_in;
}

}  // namespace ferrowick::publish
