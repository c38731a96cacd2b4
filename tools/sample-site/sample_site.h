// The sample source site: a small CMS-shaped news site served on 127.0.0.1,
// for trying a scrape by hand and for the scrape tests and benchmarks.
//
// Routes:
//   /news/list.html            the first list page (the same links as list-1)
//   /news/list-1.html … list-N.html
//   /news/article-<id>.html    article pages, id 1 … pages × articles per page
//   /uploads/…                 small images
//   /plus/download.php?aid=…   attachment downloads
//   /faulty/list.html          a list page of the faulty articles (below)
//   /faulty/article-<id>.html  id 1 … kFaultyArticles: a good article, one
//                              answered 404 with a "not found" page, one without
//                              the content marker, two of the same title and a
//                              short one
// Odd articles are GBK pages, even ones UTF-8, each with a meta charset
// declaration; article 2 holds characters that GBK cannot encode.
//
// Connections stay open between requests (HTTP/1.1 keep-alive, no limit on
// the requests a connection serves) unless the options say otherwise. The
// latency of a real site comes from two options: a pause before every
// article answer, and a pause on every new connection before its first
// request is read (the handshake at that round trip). Over https the site
// makes its own certificate at start; CertificateFile() names it.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Response;
}

namespace ferrowick::sample_site {

// The link rule that finds the article links of the list pages; the same as
// rules/link-rule.txt, which a user imports by hand.
inline constexpr char kLinkRule[] = R"re(<a href="(/news/article-\d+\.html)")re";

// How the site answers one request for an article when it fails on purpose.
enum class Failure {
  kNone,         // the article, as always
  kUnavailable,  // 503 Service Unavailable, no body
  kReset,        // the header block and part of the body, then the connection closes
  kTooMany,      // 429 Too Many Requests with "Retry-After: 2"
  kServerError,  // 500 Internal Server Error
};

struct SiteOptions {
  int list_pages = 3;         // list-1.html … list-N.html
  int articles_per_page = 1;  // links on each list page
  // Approximate size of each article page in bytes; the content block is
  // padded with paragraphs up to this size.
  std::size_t article_bytes = 4096;
  int delay_ms = 0;  // pause before each article answer
  // When set, the pause before article `id` instead of delay_ms.
  std::function<int(int id)> delay_for;
  int server_threads = 64;  // connections the server serves at once
  // Pause on each new connection after it is accepted, before its first
  // request (or, over https, its handshake) is read.
  int connect_delay_ms = 0;
  // https with a certificate made at start instead of plain http.
  bool tls = false;
  // Every answer carries "Connection: close" and the connection is closed
  // after it, so each request comes on a connection of its own.
  bool connection_close = false;
  // When set, how the site answers try `attempt` (1 for the first request of
  // that article, 2 for the next …) of article `id`.
  std::function<Failure(int id, int attempt)> failure_for;
  // The unreachable image of /news/pictures.html (PicturesContent).
  std::string unreachable_image = "http://127.0.0.1:9/gone/picture.png";
};

// A site that fails on purpose (the failing mode): the first try of every
// third article answers 503, of every fifth article (not a third) is cut off
// after part of its body, of article 4 answers 429 with "Retry-After: 2", and
// the second try of article 7 answers 503 again; every later try succeeds.
// Two tries after the first bring every article.
Failure FlakyFailure(int id, int attempt);

// The faulty corner of the site, UTF-8 pages, in the list's order.
inline constexpr char kFaultyFolder[] = "/faulty/";
inline constexpr char kFaultyListPath[] = "/faulty/list.html";
inline constexpr char kFaultyLinkRule[] = R"re(<a href="(/faulty/article-\d+\.html)")re";
inline constexpr int kFaultyGoodArticle = 1;
inline constexpr int kFaultyMissingArticle = 2;    // answered 404, with a page of both markers
inline constexpr int kFaultyNoContentArticle = 3;  // a title, no content marker
inline constexpr int kFaultySameTitleFirst = 4;    // the same title as the next
inline constexpr int kFaultySameTitleSecond = 5;
inline constexpr int kFaultyShortArticle = 6;  // a content of a few characters
inline constexpr int kFaultyArticles = 6;
// UTF-8 texts of faulty article `id` as the default markers cut them (an
// empty content for the one without the content marker).
std::string FaultyTitle(int id);
std::string FaultyContent(int id);
std::string FaultyArticlePath(int id);
std::string FaultyListPage();
std::string FaultyArticlePage(int id);

// The article that holds characters outside GBK.
inline constexpr int kOutsideGbkArticle = 2;

// Texts of article `id` as UTF-8, as the page shows them.
std::string ArticleTitle(int id);
// The content block's text up to its first inner "</div>", as a scrape with
// the default markers cuts it (before any rewrite).
std::string ArticleContent(int id, const SiteOptions& options);
// Path of article `id`, such as "/news/article-7.html".
std::string ArticlePath(int id);
// Whole pages as served (bytes in the page's own charset).
std::string ListPage(int page, const SiteOptions& options);
std::string ArticlePage(int id, const SiteOptions& options);
// True for an article served as a GBK page.
inline bool IsGbkArticle(int id) { return id % 2 == 1; }

// The block-layout section (block_pages.cpp), pages as UTF-8:
//   /blocks/list.html           links under <base href="/blocks/posts/">: a-1
//                               relative, a-2 protocol-relative (`host` is the
//                               site's host:port), a-3 with a query and a
//                               fragment, a-1 again, one link to another host
//   /blocks/posts/a-<id>.html   id 1 … 3, odd ones served as GBK
inline constexpr int kBlockArticles = 3;
// UTF-8 to GBK, as the site serves its GBK pages.
std::string ToGbk(const std::string& utf8);
std::string BlockListPage(const std::string& host);
std::string BlockArticlePage(int id);
std::string BlockArticleTitle(int id);
// The inner HTML of the article's #article block with "script, .share, .ad"
// removed, data-original moved to src and every address made absolute
// against `root` (the site's scheme://host:port).
std::string BlockArticleContent(int id, const std::string& root);

class SampleSite {
 public:
  explicit SampleSite(SiteOptions options = {});
  ~SampleSite();  // stops the server
  SampleSite(const SampleSite&) = delete;
  SampleSite& operator=(const SampleSite&) = delete;

  // The server, for adding routes of one's own before Start.
  httplib::Server& server();

  // Binds 127.0.0.1:`port` (0: a free port) and serves on a thread of its
  // own. False when the port cannot be bound.
  bool Start(int port = 0);
  void Stop();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" ("https://…" with tls).
  std::string Root() const;
  // The PEM certificate the site serves with tls (a client trusts it as its
  // authority); empty without tls, or when it could not be made.
  const std::string& CertificateFile() const { return certificate_file_; }

  // Article requests counted as they arrive and end (those served, not
  // those that failed on purpose).
  int ArticleRequests() const { return article_requests_.load(); }
  int MaxArticlesInFlight() const { return max_in_flight_.load(); }
  int ListRequests() const { return list_requests_.load(); }
  // Answers that failed on purpose (failure_for), and the steady-clock times
  // in milliseconds of each request for article `id`, in order.
  int FailedAnswers() const { return failed_answers_.load(); }
  // Milliseconds from the arrival of the first article request served to the
  // end of the last answer (0 before any); Reset clears it for the next run.
  long long ArticleSpanMs() const;
  void ResetArticleSpan();
  std::vector<long long> RequestTimes(int id) const;
  // Connections accepted so far.
  int Connections() const { return connections_.load(); }
  // With tls: handshakes that resumed an earlier TLS session (a handshake
  // may count more than once as session tickets go out).
  int ResumedHandshakes() const { return resumed_handshakes_.load(); }

 private:
  void AddRoutes();
  void ServeArticle(int id, std::string& body);
  // With failure_for: records the try and, when it is to fail, fills
  // `response` with the failure and returns true.
  bool Fail(int id, httplib::Response& response);

  SiteOptions options_;
  std::string certificate_folder_;
  std::string certificate_file_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  int listen_socket_ = -1;
  std::atomic<int> article_requests_{0};
  std::atomic<int> in_flight_{0};
  std::atomic<int> max_in_flight_{0};
  std::atomic<int> list_requests_{0};
  std::atomic<int> connections_{0};
  std::atomic<int> resumed_handshakes_{0};
  std::atomic<int> failed_answers_{0};
  std::atomic<long long> first_article_ms_{0};
  std::atomic<long long> last_article_ms_{0};
  mutable std::mutex tries_mutex_;
  std::map<int, std::vector<long long>> tries_;  // request times by article
  std::mutex pages_mutex_;
  std::map<int, std::string> pages_;  // article pages built so far
};

}  // namespace ferrowick::sample_site
