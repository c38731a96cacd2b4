// The shared session: cookie merges under its lock, and a login and posting
// runs that overlap on different threads.
#include "publish/session.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "publish/login.h"
#include "publish/posting.h"
#include "publish/publish_rig.h"

namespace ferrowick::publish::testing {
namespace {

// The returned cookies come first and the kept ones follow, so "a=1; b=2" merged with "b=3; d=4"
// gives "b=3; d=4; a=1". The value "deleted" removes a cookie, and merging nothing still tidies a
// trailing semicolon.
TEST(Session, MergeCookiesFollowsTheCookieMerge) {
  struct Case {
    std::string cookies, returned, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "a=1; b=2", "a=1; b=2"},
           {"a=1; b=2", "b=3; d=4", "b=3; d=4; a=1"},
           {"a=1; b=2", "a=deleted", "b=2"},
           {"a=1;", "", "a=1"},
           {"", "", ""},
       }) {
    SCOPED_TRACE(c.cookies + " + " + c.returned);
    Session session;
    session.SetCookies(c.cookies);
    // The returned string and the stored one must agree, as a caller may use either.
    EXPECT_EQ(session.MergeCookies(c.returned), c.want);
    EXPECT_EQ(session.Snapshot().cookies, c.want);
  }
}

// Each thread rewrites a cookie of its own. If a merge read and wrote the string under separate
// locks, one thread could put back a string that lacks the other's cookie.
TEST(Session, MergesFromTwoThreadsKeepBothCookies) {
  Session session;
  std::thread first([&] {
    for (int i = 0; i < 200; ++i) session.MergeCookies("a=" + std::to_string(i));
  });
  std::thread second([&] {
    for (int i = 0; i < 200; ++i) session.MergeCookies("b=" + std::to_string(i));
  });
  first.join();
  second.join();
  const std::string cookies = session.Snapshot().cookies;
  // Both last values must be there; the order depends on which thread merged last.
  EXPECT_TRUE(cookies == "a=199; b=199" || cookies == "b=199; a=199") << cookies;
}

TEST(Session, PostingDuringLoginsReadsWholeValues) {
  BlogRig rig;
  // Logging in before the threads start gives the first posting run cookies, whichever thread gets
  // going first.
  ASSERT_TRUE(RunLogin(rig.context));
  rig.window.SelectCategory(0);
  rig.AddResult("x", "1");
  rig.AddResult("y", "2");

  std::thread logins([&] {
    for (int i = 0; i < 4; ++i) RunLogin(rig.context);
  });
  std::thread postings([&] {
    for (int i = 0; i < 4; ++i) RunPosting(rig.context);
  });
  logins.join();
  postings.join();

  const std::regex whole_token("[0-9a-f]{32}");
  const std::vector<demo_blog::Post> saves = rig.blog.SaveRequests();
  // Four runs with two rows each.
  ASSERT_EQ(saves.size(), 8u);
  for (const demo_blog::Post& save : saves) {
    // The whole string has to match, so a cut or joined token fails.
    EXPECT_TRUE(std::regex_match(save.token, whole_token)) << save.token;
    EXPECT_EQ(save.answer_status, 302);
  }
  // The session still holds every cookie the blog set.
  const std::string cookies = rig.session.Snapshot().cookies;
  for (const char* name : {"PHPSESSID=", "EM_AUTHCOOKIE_", "EM_TOKENCOOKIE_"}) {
    EXPECT_NE(cookies.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
