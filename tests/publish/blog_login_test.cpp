// The login the session keeps: a login that succeeds leaves its blog kind and
// site; every login clears it first, so one that fails leaves none, and the
// posting run then asks for a login and sends nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "publish/blog_runs.h"
#include "publish/publish_rig.h"
#include "ui/blog_kind.h"

namespace ferrowick::publish::testing {
namespace {

// Doubles as the API key the demo blog is set up with and the secret typed for the emlog pro case;
// that case's wrong secret is also 32 characters long, so the two differ in value and not in
// length.
constexpr char kKey[] = "0123456789abcdef0123456789abcdef";

TEST(BlogLogin, ASucceededLoginIsKeptAndAFailedOneLeavesNoneToPostWith) {
  struct Case {
    const char* name;
    ui::BlogKind kind;
    std::string secret;
    std::string wrong_secret;
  };
  for (const Case& c : std::vector<Case>{
           {"emlog 6", ui::BlogKind::kEmlog6, kPassword, "wrong"},
           {"emlog pro", ui::BlogKind::kEmlogPro, kKey, "ffffffffffffffffffffffffffffffff"},
       }) {
    SCOPED_TRACE(c.name);
    demo_blog::Options options = BlogRig::DefaultOptions();
    options.pro = c.kind == ui::BlogKind::kEmlogPro;
    options.api_key = kKey;
    // The blog has to start without posts, or the check for an empty post list at the end would
    // fail.
    options.demo_article = false;
    BlogRig rig(options);
    // The enum value itself is the choice index, so the order of the kinds and of the choices must
    // agree.
    rig.window.SetChoiceIndex(ui::kChoiceBlogKind, static_cast<int>(c.kind));
    rig.window.SetFieldText(ui::kFieldPassword, T(c.secret));

    ASSERT_TRUE(RunBlogLogin(rig.context));
    const std::optional<BlogLogin> login = rig.session.Snapshot().login;
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->kind, c.kind);
    EXPECT_EQ(login->site, rig.blog.SiteAddress());

    // The same rig goes on, so its session still holds the first login when the second one fails.
    rig.window.SetFieldText(ui::kFieldPassword, T(c.wrong_secret));
    EXPECT_FALSE(RunBlogLogin(rig.context));
    EXPECT_FALSE(rig.session.Snapshot().login.has_value());

    // Gives the run a row to post; with an empty table, sending nothing would prove little.
    rig.AddResult("不该发出", "<p>x</p>");
    // The logins may have logged too, so only messages past this count are compared.
    const size_t before = LogMessages(rig.window).size();
    RunBlogPosting(rig.context);
    std::vector<std::string> log = LogMessages(rig.window);
    log.erase(log.begin(), log.begin() + before);
    EXPECT_EQ(log, std::vector<std::string>{"请先登录"});
    EXPECT_TRUE(rig.blog.SaveRequests().empty());
    const std::vector<demo_blog::ApiRequest> calls = rig.blog.ApiRequests();
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const demo_blog::ApiRequest& call) {
      return call.api == "article_post";
    }));
    EXPECT_TRUE(rig.blog.Posts().empty());
    // Row 0 is the result added above.
    EXPECT_EQ(U(rig.window.Cell(ui::Table::kResults, 0, ui::kResultsStatusColumn)), "");
    EXPECT_TRUE(rig.window.Progress().empty());
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
