#include "scrape/list_pages.h"
#include "account/rule_form.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/status_texts.h"
#include "support/memory_window.h"
#include "text/codecs.h"

namespace ferrowick::scrape {
namespace {

using text::Text;

TEST(NumberedPageAddress, CutsBeforeTheFirstExactHtml) {
  struct Case {
    std::string_view target;
    int n;
    std::string want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"http://s/news/list.html", 1, "http://s/news/list-1.html"},
           {"http://s/news/list.html", 12, "http://s/news/list-12.html"},
           {"http://s/a.html/b.html", 2, "http://s/a-2.html"},  // first ".html"
           {"http://s/news/LIST.HTML", 3, "-3.html"},           // case is exact
           {"http://s/news/list", 2, "-2.html"},                // no ".html"
       }) {
    SCOPED_TRACE(std::string(c.target) + " #" + std::to_string(c.n));
    EXPECT_EQ(NumberedPageAddress(c.target, c.n), c.want);
  }
}

// A server that answers every path with "<path>" and records the paths in
// the order they arrive.
class EchoServer {
 public:
  // Binding before the thread starts means port_ is already set when Root() is first called. The
  // wait for is_running() keeps a short test from reaching stop() before the server listens, which
  // could leave the destructor's join() waiting.
  EchoServer() {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      {
        // Handlers run on the server's own threads while the test reads the paths from another.
        // The path is stored before the answer goes out, so a fetch that got its answer is already
        // in the record.
        std::lock_guard lock(mutex_);
        paths_.push_back(request.path);
      }
      response.set_content("<" + request.path + ">", "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~EchoServer() {
    // stop() makes listen_after_bind() return, which lets join() finish; destroying a thread that
    // is still joinable would end the program.
    server_.stop();
    thread_.join();
  }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

TEST(CollectListPages, FetchesTheTargetOrTheNumberedPagesInOrder) {
  EchoServer server;
  struct Case {
    std::string target_path;
    std::string page_count;
    std::vector<std::string> want_paths;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"/news/list.html", "1", {"/news/list.html"}},
           {"/news/list.html",
            "3",
            {"/news/list-1.html", "/news/list-2.html", "/news/list-3.html"}},
           {"/news/list.html", "0", {"/news/list.html"}},
           {"/news/list.html", "", {"/news/list.html"}},
           {"/news/list.html", "abc", {"/news/list.html"}},
           {"/news/list.html", "-2", {"/news/list.html"}},
           {"/news/list.html?x=1.html", "2", {"/news/list-1.html", "/news/list-2.html"}},
       }) {
    SCOPED_TRACE(c.target_path + " count " + c.page_count);
    testing::MemoryWindow window;
    window.SetFieldText(ui::kFieldTarget, server.Root() + c.target_path);
    window.SetFieldText(ui::kFieldPageCount, c.page_count);
    const size_t before = server.Paths().size();
    const Text pages = CollectListPages(window, account::ReadRulesFrom(window));
    std::vector<std::string> paths = server.Paths();
    paths.erase(paths.begin(), paths.begin() + static_cast<long>(before));
    EXPECT_EQ(paths, c.want_paths);
    std::string joined;
    for (const auto& p : c.want_paths) joined += "<" + p + ">";
    EXPECT_EQ(pages, joined);  // bodies in page order, nothing between them
  }
}

// The rule tester's first page is the first one the scrape fetches.
TEST(FirstListPageAddress, TheFirstPageCollectListPagesFetches) {
  EchoServer server;
  for (const auto& [count, want] : {std::pair{"1", "/news/list.html"}, std::pair{"", "/news/list.html"},
                                    std::pair{"3", "/news/list-1.html"}}) {
    SCOPED_TRACE(count);
    testing::MemoryWindow window;
    window.SetFieldText(ui::kFieldTarget, server.Root() + "/news/list.html");
    window.SetFieldText(ui::kFieldPageCount, count);
    EXPECT_EQ(FirstListPageAddress(account::ReadRulesFrom(window)), server.Root() + want);
    const size_t before = server.Paths().size();
    CollectListPages(window, account::ReadRulesFrom(window));
    EXPECT_EQ(server.Paths().at(before), want);
  }
}

TEST(CollectListPages, UpperCaseExtensionGivesAddressesWithoutBase) {
  EchoServer server;
  testing::MemoryWindow window;
  window.SetFieldText(ui::kFieldTarget, server.Root() + "/news/LIST.HTML");
  window.SetFieldText(ui::kFieldPageCount, "2");
  // "-1.html" and "-2.html" are no URLs: both requests fail, nothing arrives.
  EXPECT_EQ(CollectListPages(window, account::ReadRulesFrom(window)), "");
  EXPECT_TRUE(server.Paths().empty());
}

// A page whose download fails is logged with its address and failure text;
// the pages that answered still arrive, and a page that answers with an HTTP
// error is an answer, not a failure.
TEST(CollectListPages, FailedPageIsLoggedWithItsAddressAndTheLoopGoesOn) {
  EchoServer server;
  testing::MemoryWindow window;
  window.SetFieldText(ui::kFieldTarget, server.Root() + "/news/list.html");
  window.SetFieldText(ui::kFieldPageCount, "1");
  EXPECT_EQ(CollectListPages(window, account::ReadRulesFrom(window)), "</news/list.html>");
  EXPECT_EQ(window.LogText(), "");

  window.SetFieldText(ui::kFieldTarget, "list.html");  // no absolute URL: 701
  window.SetFieldText(ui::kFieldPageCount, "2");
  EXPECT_EQ(CollectListPages(window, account::ReadRulesFrom(window)), "");
  const std::string log = text::TextToUtf8(window.LogText());
  const std::string bad_url = text::TextToUtf8(http::status::kBadUrl);
  EXPECT_NE(log.find("] 列表页采集失败：list-1.html " + bad_url + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("] 列表页采集失败：list-2.html " + bad_url + "\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace ferrowick::scrape
