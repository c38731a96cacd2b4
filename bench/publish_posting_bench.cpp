// A posting run of 20 articles of 16 KB each to the demo blog on loopback,
// against the same 20 multipart bodies posted with a plain HTTP client to
// the same blog, in the same run.
//   vs_plain: posting run time / plain posts time (goal: at most 3; the run
//   adds the window reads, the post form with its fresh boundary, the reading of
//   the answer, the status cell and the cookie merge per post)
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <chrono>
#include <string>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "publish/login.h"
#include "publish/post_body.h"
#include "publish/posting.h"
#include "support/memory_window.h"
#include "text/codecs.h"

namespace {

using Clock = std::chrono::steady_clock;
using ferrowick::text::Text;

constexpr int kArticles = 20;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

Text Content(int n) {
  const Text paragraph =
      ferrowick::text::Utf8ToText("<p>今天的天气很好，我们去公园散步。The quick brown fox.</p>\n");
  Text content = std::to_string(n);
  while (content.size() < 16 * 1024) content += paragraph;
  return content;
}

void BM_PostingRunAgainstPlainPosts(benchmark::State& state) {
  ferrowick::demo_blog::Options options;
  options.password = "bench";
  ferrowick::demo_blog::DemoBlog blog(options);
  const int port = blog.Start(0);
  ferrowick::testing::MemoryWindow window;
  ferrowick::publish::Session session;
  session.SetSite(blog.SiteAddress());
  window.SetFieldText(ferrowick::ui::kFieldAccount, "admin");
  window.SetFieldText(ferrowick::ui::kFieldPassword, "bench");
  ferrowick::publish::PublishContext context{.window = &window, .session = &session};
  if (port <= 0 || !ferrowick::publish::RunLogin(context)) {
    state.SkipWithError("the demo blog did not log in");
    return;
  }
  window.SelectCategory(0);
  std::vector<std::string> bodies;
  for (int i = 0; i < kArticles; ++i) {
    const int row = window.AppendRow(ferrowick::ui::Table::kResults);
    const Text title = ferrowick::text::Utf8ToText("标题 ") + std::to_string(i);
    window.SetCell(ferrowick::ui::Table::kResults, row, 1, title);
    window.SetCell(ferrowick::ui::Table::kResults, row, 2, Content(i));
    const Text content = Content(i);
    const Text token = session.Snapshot().token;
    bodies.push_back(ferrowick::publish::BuildPostBody({.title = title,
                                                        .content = content,
                                                        .category_id = "1",
                                                        .publish_time = "2026-12-22 06:54:21",
                                                        .token = token},
                                                       ferrowick::publish::kCapturedBoundary));
  }
  const std::string cookies = session.Snapshot().cookies;

  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (const std::string& body : bodies) {
      httplib::Client client("127.0.0.1", port);
      auto answer =
          client.Post("/admin/save_log.php?action=add", {{"Cookie", cookies}}, body,
                      "multipart/form-data; boundary=----WebKitFormBoundaryTAWYFqTfp7WwwKrB");
      benchmark::DoNotOptimize(answer);
    }
    const double plain_seconds = Seconds(start);
    start = Clock::now();
    ferrowick::publish::RunPosting(context);
    const double run_seconds = Seconds(start);
    state.SetIterationTime(run_seconds);
    ours += run_seconds;
    baseline += plain_seconds;
  }
  if (blog.SaveRequests().empty() || blog.SaveRequests().back().answer_status != 302) {
    state.SkipWithError("the posts were not accepted");
  }
  state.counters["vs_plain"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_PostingRunAgainstPlainPosts)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
