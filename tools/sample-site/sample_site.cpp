// The sample source site's server: routes, the per-article and per-connection
// delays, TLS, and the counters of requests and connections.
#include "sample_site.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <iterator>
#include <list>
#include <optional>
#include <utility>

#include "sample_images.h"
#include "site_certificate.h"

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

// The server's queue of accepted connections: each one is counted as it is
// accepted and served on a thread of its own (at most `limit` at once; the
// accept waits for room), which first pauses as a handshake at that round
// trip would. A thread per connection rather than a fixed pool: a kept
// connection holds its thread for a whole run, and a pool would, run after
// run, hand each new connection to another of its idle threads, every one of
// them keeping memory of its own inside the process that hosts the site.
class ConnectionQueue : public httplib::TaskQueue {
 public:
  ConnectionQueue(int limit, int delay_ms, std::atomic<int>& accepted)
      : limit_(limit), delay_ms_(delay_ms), accepted_(accepted) {}
  ~ConnectionQueue() override { shutdown(); }

  void enqueue(std::function<void()> serve) override {
    ++accepted_;
    std::unique_lock lock(mutex_);
    JoinFinished();
    room_.wait(lock, [this] { return live_ < limit_; });
    ++live_;
    workers_.emplace_back();
    auto worker = std::prev(workers_.end());
    worker->thread = std::thread([this, worker, serve = std::move(serve)] {
      if (delay_ms_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms_));
      serve();
      std::lock_guard done(mutex_);
      worker->finished = true;
      --live_;
      room_.notify_all();
    });
  }

  void shutdown() override {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return live_ == 0; });
    JoinFinished();
  }

 private:
  struct Worker {
    std::thread thread;
    bool finished = false;
  };

  // Joins the threads whose connection has ended (they hold no lock any
  // more, so each join ends at once). Called with the lock held.
  void JoinFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (!it->finished) {
        ++it;
        continue;
      }
      it->thread.join();
      it = workers_.erase(it);
    }
  }

  const int limit_;
  const int delay_ms_;
  std::atomic<int>& accepted_;
  std::mutex mutex_;
  std::condition_variable room_;
  int live_ = 0;
  std::list<Worker> workers_;
};

// Where the TLS context finds the site's counter of resumed handshakes.
int ResumedCounterIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

void CountResumed(const SSL* ssl, int where, int) {
  if ((where & SSL_CB_HANDSHAKE_DONE) == 0 || SSL_session_reused(const_cast<SSL*>(ssl)) != 1) {
    return;
  }
  auto* counter = static_cast<std::atomic<int>*>(
      SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), ResumedCounterIndex()));
  if (counter != nullptr) ++*counter;
}

// Requests one connection may serve when connections stay open: more than any
// run sends.
constexpr std::size_t kKeepAliveRequests = 1000000;

}  // namespace

SampleSite::SampleSite(SiteOptions options) : options_(std::move(options)) {
  if (options_.tls) {
    const SiteCertificate certificate = MakeSiteCertificate();
    certificate_folder_ = certificate.folder;
    certificate_file_ = certificate.cert_file;
    auto secure = std::make_unique<httplib::SSLServer>(certificate.cert_file.c_str(),
                                                       certificate.key_file.c_str());
    if (secure->is_valid()) {
      SSL_CTX* context = secure->ssl_context();
      SSL_CTX_set_ex_data(context, ResumedCounterIndex(), &resumed_handshakes_);
      SSL_CTX_set_info_callback(context, &CountResumed);
    }
    server_ = std::move(secure);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  const int threads = options_.server_threads > 0 ? options_.server_threads : 8;
  const int connect_delay = options_.connect_delay_ms;
  server_->new_task_queue = [this, threads, connect_delay] {
    return new ConnectionQueue(threads, connect_delay, connections_);
  };
  server_->set_keep_alive_max_count(options_.connection_close ? 1 : kKeepAliveRequests);
  // An answer goes out in several writes (head, then body): without this,
  // the small last write of one answer waits for the client's delayed
  // acknowledgement, about 40 ms, on every request of a kept connection.
  server_->set_tcp_nodelay(true);
  // Keep the listening socket, so that Start can widen its backlog.
  server_->set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listen_socket_ = sock;
  });
  AddRoutes();
}

SampleSite::~SampleSite() {
  Stop();
  RemoveSiteCertificate({certificate_folder_, certificate_file_, {}});
}

httplib::Server& SampleSite::server() { return *server_; }

std::string SampleSite::Root() const {
  return std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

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
                 if (options_.failure_for && Fail(id, response)) return;
                 std::string body;
                 ServeArticle(id, body);
                 Html(response, std::move(body), IsGbkArticle(id) ? "gbk" : "utf-8");
               });
  server_->Get("/blocks/list.html", [this](const httplib::Request&, httplib::Response& response) {
    Html(response, BlockListPage("127.0.0.1:" + std::to_string(port_)), "utf-8");
  });
  server_->Get(R"(/blocks/posts/a-(\d+)\.html)", [](const httplib::Request& request,
                                                    httplib::Response& response) {
    const int id = Number(request);
    if (id < 1 || id > kBlockArticles) {
      response.status = 404;
      return;
    }
    std::string page = BlockArticlePage(id);
    Html(response, IsGbkArticle(id) ? ToGbk(page) : page, IsGbkArticle(id) ? "gbk" : "utf-8");
  });
  server_->Get(kFaultyListPath, [](const httplib::Request&, httplib::Response& response) {
    Html(response, FaultyListPage(), "utf-8");
  });
  server_->Get(R"(/faulty/article-(\d+)\.html)",
               [](const httplib::Request& request, httplib::Response& response) {
                 const int id = Number(request);
                 if (id < 1 || id > kFaultyArticles) {
                   response.status = 404;
                   return;
                 }
                 Html(response, FaultyArticlePage(id), "utf-8");
                 if (id == kFaultyMissingArticle) response.status = 404;
               });
  // The pictures article and its pictures: one image of each kind.
  server_->Get(R"(/pictures/([^/]+))",
               [](const httplib::Request& request, httplib::Response& response) {
                 const std::optional<Picture> picture = PictureNamed(request.matches[1].str());
                 if (!picture) {
                   response.status = 404;
                   return;
                 }
                 response.set_content(picture->bytes, picture->content_type);
               });
  server_->Get("/news/pictures.html", [this](const httplib::Request&, httplib::Response& response) {
    Html(response,
         "<!DOCTYPE html>\n<html>\n<head>\n<meta "
         "charset=\"utf-8\">\n<title>示例新闻：图片测试</title>\n"
         "</head>\n<body>\n<div class=\"main\">\n<h1 "
         "class=\"article-title\">示例新闻：图片测试</h1>\n"
         "<div class=\"article-content\">" +
             PicturesContent(Root(), options_.unreachable_image) +
             "</div>\n</div>\n</body>\n</html>\n",
         "utf-8");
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

Failure FlakyFailure(int id, int attempt) {
  if (attempt == 1) {
    if (id == 4) return Failure::kTooMany;
    if (id % 3 == 0) return Failure::kUnavailable;
    if (id % 5 == 0) return Failure::kReset;
  }
  if (attempt == 2 && id == 7) return Failure::kUnavailable;
  if (attempt == 1 && id == 7) return Failure::kServerError;
  return Failure::kNone;
}

std::vector<long long> SampleSite::RequestTimes(int id) const {
  std::lock_guard lock(tries_mutex_);
  auto found = tries_.find(id);
  return found == tries_.end() ? std::vector<long long>{} : found->second;
}

bool SampleSite::Fail(int id, httplib::Response& response) {
  int attempt = 0;
  {
    std::lock_guard lock(tries_mutex_);
    std::vector<long long>& times = tries_[id];
    times.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
    attempt = static_cast<int>(times.size());
  }
  const Failure failure = options_.failure_for(id, attempt);
  if (failure == Failure::kNone) return false;
  ++failed_answers_;
  switch (failure) {
    case Failure::kUnavailable:
      response.status = 503;
      break;
    case Failure::kServerError:
      response.status = 500;
      break;
    case Failure::kTooMany:
      response.status = 429;
      response.set_header("Retry-After", "2");
      break;
    case Failure::kReset: {
      // A length announced that the body never reaches: the provider gives
      // up after the first part and the server drops the connection.
      const std::string page = ArticlePage(id, options_);
      response.set_content_provider(
          page.size(), "text/html",
          [part = page.substr(0, page.size() / 2)](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) sink.write(part.data(), part.size());
            return false;
          });
      break;
    }
    case Failure::kNone:
      break;
  }
  return true;
}

namespace {

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

long long SampleSite::ArticleSpanMs() const {
  const long long first = first_article_ms_.load();
  return first == 0 ? 0 : last_article_ms_.load() - first;
}

void SampleSite::ResetArticleSpan() {
  first_article_ms_ = 0;
  last_article_ms_ = 0;
}

void SampleSite::ServeArticle(int id, std::string& body) {
  long long expected = 0;
  first_article_ms_.compare_exchange_strong(expected, NowMs());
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
  const long long ended = NowMs();
  for (long long seen = last_article_ms_.load();
       ended > seen && !last_article_ms_.compare_exchange_weak(seen, ended);) {
  }
  --in_flight_;
}

bool SampleSite::Start(int port) {
  if (!server_->is_valid()) return false;  // no certificate over https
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
