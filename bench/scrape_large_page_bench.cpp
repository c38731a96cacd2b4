// Peak memory of a scrape whose one article is a 60 MB page, served byte for
// byte from memory by the raw test server so that the server adds no copy of
// its own to the figure.
//   peak_mem_ratio: peak memory growth during the Scrape task / the page
//                   bytes (goal: at most 4)
// Measured once for a page declared GBK (taken as it is) and once for a page
// declared UTF-8 (converted to Text).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "account/rule_form.h"
#include "process_memory.h"
#include "sample_site.h"
#include "scrape/scrape_task.h"
#include "support/memory_window.h"
#include "support/raw_server.h"

namespace {

using ferrowick::testing::HttpResponse;
using ferrowick::testing::RawConnection;
using ferrowick::testing::RawServer;
using ferrowick::testing::RecordedRequest;

constexpr std::size_t kPageBytes = std::size_t{60} << 20;

// state.range(0): the article's id on the sample site (odd ids are GBK pages).
void BM_SixtyMegabyteArticle(benchmark::State& state) {
  ferrowick::sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = static_cast<int>(state.range(0));
  options.article_bytes = kPageBytes;
  const int id = options.articles_per_page;
  const std::string list = ferrowick::sample_site::ListPage(1, options);
  const std::string page = ferrowick::sample_site::ArticlePage(id, options);
  const std::string article_path = ferrowick::sample_site::ArticlePath(id);
  RawServer server([&](const RecordedRequest& request, RawConnection& connection) {
    const bool article = request.request_line.find(article_path) != std::string::npos;
    const std::string& body = article ? page : list;
    connection.Send(HttpResponse(200, "OK", {"Content-Length: " + std::to_string(body.size())}));
    connection.Send(body);
  });
  const std::filesystem::path run_dir =
      std::filesystem::temp_directory_path() / "ferrowick-large-page-bench";
  std::filesystem::create_directories(run_dir);
  double peak_ratio = 0;
  for (auto _ : state) {
    ferrowick::testing::MemoryWindow window;
    const std::string root = "http://127.0.0.1:" + std::to_string(server.port());
    window.SetFieldText(ferrowick::ui::kFieldTarget, root + "/news/list.html");
    window.SetFieldText(ferrowick::ui::kFieldLinkPrefix, root);
    window.SetFieldText(ferrowick::ui::kFieldThreadCount, "1");
    ferrowick::scrape::SharedText rule(ferrowick::sample_site::kLinkRule);
    ferrowick::scrape::ScrapeContext context;
    context.window = &window;
    context.run_directory = run_dir;
    context.take_rules = ferrowick::account::WindowRules(window, rule);
    ferrowick::bench::ResetPeak();
    const std::size_t before = ferrowick::bench::StatusBytes("VmRSS");
    ferrowick::scrape::RunScrapeTask(context);
    const std::size_t peak = ferrowick::bench::StatusBytes("VmHWM");
    if (window.RowCount(ferrowick::ui::Table::kResults) != id ||
        window.Cell(ferrowick::ui::Table::kResults, id - 1, 2).size() < kPageBytes / 2) {
      state.SkipWithError("the scrape did not fill the large article's row");
      break;
    }
    const std::size_t growth = peak > before ? peak - before : 0;
    peak_ratio = std::max(peak_ratio, static_cast<double>(growth) / page.size());
  }
  state.counters["peak_mem_ratio"] = peak_ratio;
  state.counters["page_MB"] = static_cast<double>(page.size()) / (1024 * 1024);
  std::filesystem::remove_all(run_dir);
}
BENCHMARK(BM_SixtyMegabyteArticle)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
