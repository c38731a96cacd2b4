// The scrape's download settings, request by request against recording
// servers and proxies on 127.0.0.1: the defaults send exactly the requests a
// download without settings sends; User-Agent and 采集Cookie change only their
// lines; 请求间隔 spaces the requests; a stop ends a backoff wait at once;
// the proxies (HTTP forward and CONNECT, SOCKS5 with a password) see every
// download; 证书文件 trusts a certificate beside the system's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "http/status_texts.h"
#include "http/transport.h"
#include "sample_site.h"
#include "scrape/fetch.h"
#include "scrape/rules.h"
#include "support/forward_proxy.h"
#include "support/raw_server.h"
#include "support/socks5_proxy.h"
#include "support/wait_until.h"
#include "text/codecs.h"
#include "ui/run_observer.h"

namespace ferrowick::scrape {
namespace {

using ferrowick::testing::ForwardProxy;
using ferrowick::testing::HttpResponse;
using ferrowick::testing::RawConnection;
using ferrowick::testing::RawServer;
using ferrowick::testing::RecordedRequest;
using ferrowick::testing::Socks5Proxy;
using ferrowick::testing::WaitUntil;

// Every path gets the same small page, so any difference between two recorded requests comes from
// the sender's settings.
RawServer PageServer() {
  return RawServer([](const RecordedRequest&, RawConnection& connection) {
    connection.Send(HttpResponse(200, "OK", {"Content-Type: text/html"}, "<h1>x</h1>"));
  });
}

// The system's authorities only, whatever an earlier test trusted.
struct SystemTrust {
  // The trust setting outlives a single test, so it is reset on entry and again on exit. Tests
  // declare this object first, which makes its destructor run last, after the connections that
  // used the certificate are gone.
  SystemTrust() { http::transport::SetTrustedCertificates(""); }
  ~SystemTrust() { http::transport::SetTrustedCertificates(""); }
};

TEST(DownloadSettings, DefaultsSendExactlyTheRequestsOfAPlainDownload) {
  RawServer plain = PageServer();
  RawServer with_rules = PageServer();
  const Rules defaults;
  // The two objects differ only in their first argument, and both must send the same bytes as a
  // download given no connections at all.
  DownloadConnections kept(true, DownloadSettings::For(defaults));
  DownloadConnections fresh(false, DownloadSettings::For(defaults));
  for (const std::string path : {"/news/list.html", "/news/article-1.html?a=1&b=%20"}) {
    FetchArticle(plain.Url(path));
    FetchArticle(with_rules.Url(path), {}, &kept);
    FetchArticle(with_rules.Url(path), {}, &fresh);
  }
  const std::vector<RecordedRequest> want = plain.Requests();
  const std::vector<RecordedRequest> got = with_rules.Requests();
  ASSERT_EQ(want.size(), 2u);
  ASSERT_EQ(got.size(), 4u);
  // Each path was fetched once from the plain server but twice from the other, so requests 0 and 1
  // compare with the first plain one and requests 2 and 3 with the second.
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    std::string expected = want[i / 2].raw;
    const std::string host_then = plain.HostPort();
    // The servers listen on different ports, so the host in the expected text is swapped before
    // the raw comparison. If the host were not found, replace would throw std::out_of_range and
    // the test would fail there.
    expected.replace(expected.find(host_then), host_then.size(), with_rules.HostPort());
    EXPECT_EQ(got[i].raw, expected);
  }
}

// The answer is a 503 that even names a time to come back, which is the strongest invitation to
// retry. With default rules it must still be returned as it is, after one request.
TEST(DownloadSettings, NoRetriesByDefaultWhateverTheAnswer) {
  RawServer server([](const RecordedRequest&, RawConnection& connection) {
    connection.Send(HttpResponse(503, "Service Unavailable", {"Retry-After: 1"}));
  });
  DownloadConnections connections(true, DownloadSettings::For(Rules()));
  const FetchedPage page = FetchArticle(server.Url("/a"), {}, &connections);
  EXPECT_EQ(page.status_text, "503 Service Unavailable");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(DownloadSettings, UserAgentAndCookieChangeOnlyTheirLines) {
  RawServer plain = PageServer();
  RawServer set = PageServer();
  Rules rules;
  rules.user_agent = text::Utf8ToText("Ferrowick-Test/2.0 (+http://example.test)");
  rules.cookie = "session=abc123; lang=zh";
  DownloadConnections connections(true, DownloadSettings::For(rules));
  FetchArticle(plain.Url("/a"));
  FetchArticle(set.Url("/a"), {}, &connections);
  // Using at(0) makes a download that never reached its server fail with an exception instead of
  // reading past an empty list.
  const RecordedRequest want = plain.Requests().at(0);
  const RecordedRequest got = set.Requests().at(0);
  EXPECT_EQ(got.Header("User-Agent"), "Ferrowick-Test/2.0 (+http://example.test)");
  EXPECT_EQ(got.Header("Cookie"), "session=abc123; lang=zh");
  // The names are compared as an ordered list, so Cookie must come after all the usual headers,
  // and none of those may move, vanish or appear twice.
  std::vector<std::string> names = want.HeaderNames();
  names.push_back("Cookie");
  EXPECT_EQ(got.HeaderNames(), names);  // the User-Agent line where it always stood
  for (const std::string name : {"Accept", "Accept-Encoding", "Accept-Language", "Cache-Control"}) {
    EXPECT_EQ(got.Header(name), want.Header(name)) << name;
  }
}

// The first half sends three requests from three threads through one shared object and checks only
// that all of them arrive. The second half measures the gap on a single thread with a new object.
TEST(DownloadSettings, RequestGapSpacesTheStartsOfRequests) {
  RawServer server = PageServer();
  Rules rules;
  rules.delay_ms = "300";
  DownloadConnections connections(true, DownloadSettings::For(rules));
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&] { FetchArticle(server.Url("/a"), {}, &connections); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(server.Requests().size(), 3u);
  // Three requests need at least two gaps.
  DownloadConnections timed(true, DownloadSettings::For(rules));
  // With a gap of 300 ms the earliest possible starts are 0, 300 and 600 ms, so the loop cannot
  // end before 600. Only a lower bound is checked, because a slow machine may take longer without
  // anything being wrong.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) FetchArticle(server.Url("/a"), {}, &timed);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
}

// Retry-After asks for 250 seconds, while the check after the stop allows only 10. The test
// therefore passes only if the stop cuts the wait short and does not merely prevent the try that
// follows it.
TEST(DownloadSettings, StopEndsABackoffWaitAtOnce) {
  RawServer server([](const RecordedRequest&, RawConnection& connection) {
    connection.Send(HttpResponse(429, "Too Many Requests", {"Retry-After: 250"}));
  });
  Rules rules;
  rules.retries = "3";
  // The retry is reported once the first answer is in, just before the wait:
  // a stop before that would cut the first try itself.
  struct RetryHeard : ui::RunObserver {
    // Called while the download runs on its own thread and polled from the test's thread, hence
    // the atomic flag.
    void DownloadRetried(const text::Text&, const text::Text&) override { heard = true; }
    std::atomic<bool> heard{false};
  } retry;
  DownloadConnections connections(true, DownloadSettings::For(rules), &retry);
  std::stop_source stop;
  std::atomic<bool> done{false};
  FetchedPage page;
  // The page is a plain variable written on this thread. The test reads it only after the join,
  // and polls the atomic flag until then.
  std::thread fetch([&] {
    page = FetchArticle(server.Url("/a"), stop.get_token(), &connections);
    done = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return retry.heard.load(); }));
  stop.request_stop();
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }, std::chrono::seconds(10)));
  fetch.join();
  EXPECT_EQ(page.status_text, "429 Too Many Requests");  // the try before the wait
  // Three retries were allowed, so a single recorded request proves that the stop ended the whole
  // series and did not just bring the next try forward.
  EXPECT_EQ(server.Requests().size(), 1u);
}

// A plain address is forwarded as a GET with the full address in its request line, while a TLS
// address opens a tunnel by CONNECT with host and port only. Both requests to the proxy must carry
// the credentials.
TEST(DownloadSettings, HttpProxyForwardsAndTunnelsWithItsCredentials) {
  SystemTrust trust;
  sample_site::SiteOptions plain_options;
  sample_site::SampleSite plain(plain_options);
  ASSERT_TRUE(plain.Start(0));
  sample_site::SiteOptions tls_options;
  tls_options.tls = true;
  sample_site::SampleSite secure(tls_options);
  ASSERT_TRUE(secure.Start(0));
  ForwardProxy proxy;
  Rules rules;
  // The colon inside the password is written %3A so that it does not read as a separator. It has
  // to be decoded to pa:ss before the header is built, or the Basic value checked below would
  // differ.
  rules.proxy = "http://reader:pa%3Ass@" + proxy.HostPort();
  // The TLS handshake runs through the tunnel with the site itself, so the site's own certificate
  // has to be trusted even though a proxy stands between.
  rules.ca_file = secure.CertificateFile();
  DownloadConnections connections(true, DownloadSettings::For(rules));
  const FetchedPage a = FetchArticle(plain.Root() + sample_site::ArticlePath(1), {}, &connections);
  const FetchedPage b = FetchArticle(secure.Root() + sample_site::ArticlePath(2), {}, &connections);
  EXPECT_EQ(a.status_text, "200 OK");
  EXPECT_EQ(b.status_text, "200 OK");
  const std::vector<RecordedRequest> seen = proxy.Requests();
  // One record for each download: what travels inside the tunnel is not seen by the proxy as a
  // request of its own.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].request_line,
            "GET " + plain.Root() + sample_site::ArticlePath(1) + " HTTP/1.1");
  EXPECT_EQ(seen[1].request_line,
            "CONNECT 127.0.0.1:" + std::to_string(secure.port()) + " HTTP/1.1");
  // Basic reader:pa:ss
  for (const RecordedRequest& request : seen) {
    EXPECT_EQ(request.Header("Proxy-Authorization"), "Basic cmVhZGVyOnBhOnNz");
  }
}

TEST(DownloadSettings, Socks5ProxySeesEveryDownloadWithItsPassword) {
  SystemTrust trust;
  sample_site::SiteOptions tls_options;
  tls_options.tls = true;
  sample_site::SampleSite secure(tls_options);
  ASSERT_TRUE(secure.Start(0));
  sample_site::SampleSite plain;
  ASSERT_TRUE(plain.Start(0));
  // Each scheme gets a new proxy, so its records start empty and index 0 is the plain download,
  // index 1 the TLS one.
  for (const std::string scheme : {"socks5", "socks5h"}) {
    SCOPED_TRACE(scheme);
    Socks5Proxy proxy(true);
    Rules rules;
    rules.proxy = scheme + "://reader:s3cret@" + proxy.HostPort();
    rules.ca_file = secure.CertificateFile();
    DownloadConnections connections(true, DownloadSettings::For(rules));
    // The host is given as a name on purpose. An address in digits would look the same to the
    // proxy under both schemes and could not show who resolved it.
    const std::string named = "http://localhost:" + std::to_string(plain.port());
    EXPECT_EQ(FetchArticle(named + sample_site::ArticlePath(1), {}, &connections).status_text,
              "200 OK");
    EXPECT_EQ(
        FetchArticle(secure.Root() + sample_site::ArticlePath(2), {}, &connections).status_text,
        "200 OK");
    const std::vector<ferrowick::testing::SocksRecord> seen = proxy.Records();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& record : seen) {
      EXPECT_EQ(record.user, "reader");
      EXPECT_EQ(record.password, "s3cret");
    }
    // socks5h leaves the name to the proxy; socks5 resolves it first.
    EXPECT_EQ(seen[0].by_name, scheme == "socks5h");
    EXPECT_EQ(seen[0].target,
              (scheme == "socks5h" ? "localhost:" : "127.0.0.1:") + std::to_string(plain.port()));
    // This address is already in digits, so there is no name to resolve and both schemes must hand
    // over the same target.
    EXPECT_EQ(seen[1].target, "127.0.0.1:" + std::to_string(secure.port()));
  }
}

// The site's certificate is not among the system's, so the download fails until a certificate file
// or a bundle brings it in. A certificate file that does not exist gives a failed download, as if
// none had been named.
TEST(DownloadSettings, CaFileTrustsACertificateBesideTheSystemsBundle) {
  SystemTrust trust;
  sample_site::SiteOptions tls_options;
  tls_options.tls = true;
  sample_site::SampleSite secure(tls_options);
  ASSERT_TRUE(secure.Start(0));
  const std::string url = secure.Root() + sample_site::ArticlePath(1);
  // The certificate file goes through the rules, while the bundle is passed to For beside them.
  // The shared flag is set on the finished settings, and without a certificate the result must be
  // the same failure either way.
  struct Case {
    std::string ca_file, ca_bundle;
    bool shared;
    std::string_view want;
  };
  const std::string site = secure.CertificateFile();
  for (const Case& c :
       std::vector<Case>{{"", "", true, http::status::kSendFailed},  // the system's alone
                         {"", "", false, http::status::kSendFailed},
                         {site, "", true, "200 OK"},  // beside the system's
                         {"", site, true, "200 OK"},  // a bundle instead of the system's
                         {"/nonexistent/ca.pem", "", true, http::status::kSendFailed}}) {
    SCOPED_TRACE(c.ca_file + " | " + c.ca_bundle);
    Rules rules;
    rules.ca_file = c.ca_file;
    DownloadSettings settings = DownloadSettings::For(rules, {.ca_bundle = c.ca_bundle});
    settings.shared_trust = c.shared;
    // Built anew for each case, so the last one, which must fail, does not run on the object that
    // served the successful downloads before it.
    DownloadConnections connections(true, settings);
    EXPECT_EQ(FetchArticle(url, {}, &connections).status_text, text::Text(c.want));
  }
}

}  // namespace
}  // namespace ferrowick::scrape
