// The sample source site's server: routes, the per-article delay and the
// counters of article requests.
#include "sample_site.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <utility>

namespace ferrowick::sample_site {
namespace {

// A 1×1 transparent GIF.
constexpr char kGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";

int Number(const httplib::Request& request) {
  try {
    return std::stoi(request.matches[1].str());
  } catch (...) {
    return -1;
  }
}

void Html(httplib::Response& response, std::string body, const char* charset) {
  response.set_content(std::move(body), std::string("text/html; charset=") + charset);
}

}  // namespace

SampleSite::SampleSite(SiteOptions options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  const int threads = options_.server_threads > 0 ? options_.server_threads : 8;
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // Keep the listening socket, so that Start can widen its backlog.
  server_->set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listen_socket_ = sock;
  });
  AddRoutes();
}

SampleSite::~SampleSite() { Stop(); }

httplib::Server& SampleSite::server() { return *server_; }

std::string SampleSite::Root() const { return "http://127.0.0.1:" + std::to_string(port_); }

void SampleSite::AddRoutes() {
  server_->Get("/news/list.html", [this](const httplib::Request&, httplib::Response& response) {
    ++list_requests_;
    Html(response, ListPage(1, options_), "utf-8");
  });
  server_->Get(R"(/news/list-(\d+)\.html)",
               [this](const httplib::Request& request, httplib::Response& response) {
                 ++list_requests_;
                 const int page = Number(request);
                 if (page < 1 || page > options_.list_pages) {
                   response.status = 404;
                   return;
                 }
                 Html(response, ListPage(page, options_), "utf-8");
               });
  server_->Get(R"(/news/article-(\d+)\.html)",
               [this](const httplib::Request& request, httplib::Response& response) {
                 const int id = Number(request);
                 if (id < 1 || id > options_.list_pages * options_.articles_per_page) {
                   response.status = 404;
                   return;
                 }
                 std::string body;
                 ServeArticle(id, body);
                 Html(response, std::move(body), IsGbkArticle(id) ? "gbk" : "utf-8");
               });
  server_->Get(R"(/uploads/.*)", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(kGif, sizeof(kGif) - 1), "image/gif");
  });
  server_->Get(R"(/[Pp]lus/[Dd]ownload\.(php|PHP))",
               [](const httplib::Request& request, httplib::Response& response) {
                 response.set_content("attachment " + request.get_param_value("aid") + "\n",
                                      "application/octet-stream");
               });
}

void SampleSite::ServeArticle(int id, std::string& body) {
  ++article_requests_;
  const int now = ++in_flight_;
  for (int seen = max_in_flight_.load();
       now > seen && !max_in_flight_.compare_exchange_weak(seen, now);) {
  }
  const int delay = options_.delay_for ? options_.delay_for(id) : options_.delay_ms;
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  {
    // Each page is built once, so the site answers as fast as a static one.
    std::lock_guard lock(pages_mutex_);
    auto [it, added] = pages_.try_emplace(id);
    if (added) it->second = ArticlePage(id, options_);
    body = it->second;
  }
  --in_flight_;
}

bool SampleSite::Start(int port) {
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
  } else {
    if (!server_->bind_to_port("127.0.0.1", port)) return false;
    port_ = port;
  }
  // The library listens with a backlog of 5: more connections arriving at
  // once than that lose their SYN and wait a second for its retry, so a scrape
  // with many downloads in flight would stall. Listening again widens it.
  if (listen_socket_ >= 0) ::listen(listen_socket_, SOMAXCONN);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Stop only reaches a server that runs, so wait until it does.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void SampleSite::Stop() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace ferrowick::sample_site
