// libsecret is loaded only when a secret is stored or read: a scrape, which
// needs none, never maps it (nor GIO) into ferrowick-run.
#include <gtest/gtest.h>

#include "cli/cli_rig.h"
#include "support/wait_until.h"

namespace ferrowick::cli::testing {
namespace {

TEST(SecretLibrary, AScrapeNeverLoadsIt) {
  sample_site::SiteOptions site;
  site.list_pages = 1;
  site.articles_per_page = 4;
  site.delay_ms = 100;
  ScrapeRig rig(site);
  ChildProcess child(kProgram, rig.Args("scrape", {}, 1, 1));
  ASSERT_TRUE(ferrowick::testing::WaitUntil(
      [&] { return Count(Messages(child.Out()), "正在采集内容:") >= 1; }));
  const std::string maps = ReadBytes("/proc/" + std::to_string(child.pid()) + "/maps");
  EXPECT_FALSE(maps.empty());
  for (const char* library : {"libsecret-1.so", "libgio-2.0.so"}) {
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
  }
  ASSERT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_EQ(Count(Messages(child.Out()), "正在采集内容:"), 4);
}

}  // namespace
}  // namespace ferrowick::cli::testing
