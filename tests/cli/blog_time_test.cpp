// ferrowick-run all from machines in three time zones (TZ set for the
// program) to a blog in Asia/Shanghai: every post is dated in the blog's
// time, the moment of the run, for both blog kinds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "demo-blog/demo_blog.h"
#include "publish/publish_rig.h"
#include "text/time_text.h"

namespace ferrowick::cli::testing {
namespace {

using publish::testing::kPassword;

constexpr char kKey[] = "0123456789abcdef0123456789abcdef";
constexpr int kShanghai = 8 * 3600;  // the demo blog's zone: UTC+8, no summer time

// Seconds since midnight of "hh:mm:ss".
int SecondsOfDay(const std::string& clock) {
  return std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 +
         std::stoi(clock.substr(6, 2));
}

// Whether the clock "hh:mm:ss" read some moment from `before` to `after` in
// a zone `utc_offset` seconds east of UTC.
bool ClockWithin(const std::string& clock, std::int64_t before, std::int64_t after,
                 int utc_offset) {
  const std::int64_t start = ((before + utc_offset) % 86400 + 86400) % 86400;
  const std::int64_t since = ((SecondsOfDay(clock) - start) % 86400 + 86400) % 86400;
  return since <= after - before;
}

TEST(BlogTime, PostsAreDatedInTheBlogsTimeWhateverTheMachinesZone) {
  struct Zone {
    std::string name;
    std::vector<int> utc_offsets;  // in winter and in summer
  };
  const std::vector<Zone> zones = {
      {"UTC", {0}},
      {"America/New_York", {-5 * 3600, -4 * 3600}},
      {"Asia/Shanghai", {kShanghai}},
  };
  for (const bool pro : {false, true}) {
    for (const Zone& zone : zones) {
      SCOPED_TRACE((pro ? "emlog pro, TZ=" : "emlog 6, TZ=") + zone.name);
      // The zone must be known to the C library, or TZ would mean UTC.
      ASSERT_TRUE(std::filesystem::exists("/usr/share/zoneinfo/" + zone.name));
      ScrapeRig rig(ScrapeRig::DefaultSite());
      demo_blog::Options options = publish::testing::BlogRig::DefaultOptions();
      options.utc_offset_minutes = kShanghai / 60;
      options.pro = pro;
      options.api_key = kKey;
      options.demo_article = false;
      demo_blog::DemoBlog blog(options);
      ASSERT_GT(blog.Start(0), 0);

      ChildOptions child;
      child.set_env = {"TZ=" + zone.name};
      std::vector<std::string> post_args = {"--site", blog.SiteAddress()};
      if (pro) {
        const std::filesystem::path key_file = rig.dir.path() / "api-key";
        std::ofstream(key_file, std::ios::binary) << kKey << "\n";
        ::chmod(key_file.c_str(), 0600);
        post_args.insert(post_args.end(),
                         {"--blog-kind", "emlog-pro", "--api-key-file", key_file.string()});
      } else {
        child.set_env.push_back(std::string("FERROWICK_PASSWORD=") + kPassword);
        post_args.insert(post_args.end(), {"--account", "admin"});
      }
      const auto before = static_cast<std::int64_t>(std::time(nullptr));
      const ChildResult run = RunProgram(rig.Args("all", post_args, 1), child);
      const auto after = static_cast<std::int64_t>(std::time(nullptr));
      ASSERT_EQ(run.status, 0) << run.err;

      // The program ran on the zone's clock: its log lines' times read it.
      const std::string clock = run.out.substr(1, 8);
      bool on_zone_clock = false;
      for (const int offset : zone.utc_offsets) {
        on_zone_clock = on_zone_clock || ClockWithin(clock, before, after, offset);
      }
      EXPECT_TRUE(on_zone_clock) << run.out.substr(0, 40);

      const std::vector<demo_blog::Post> posts = blog.Posts();
      ASSERT_EQ(posts.size(), 3u);
      for (const demo_blog::Post& post : posts) {
        EXPECT_LE(text::ZoneTimeText(before, kShanghai), post.postdate);
        EXPECT_GE(text::ZoneTimeText(after, kShanghai), post.postdate);
      }
    }
  }
}

}  // namespace
}  // namespace ferrowick::cli::testing
