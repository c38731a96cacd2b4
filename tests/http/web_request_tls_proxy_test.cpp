// HTTPS with a certificate made at test time, and the proxy parameters
// through a forward proxy on loopback.
#include <gtest/gtest.h>

#include <string>

#include "http/status_texts.h"
#include "http/transport.h"
#include "http/web_request.h"
#include "support/forward_proxy.h"
#include "support/http_server.h"
#include "support/raw_server.h"
#include "support/temp_dir.h"
#include "support/test_certificate.h"

namespace ferrowick::http {
namespace {

using text::Text;

using testing::ForwardProxy;
using testing::HttpResponse;
using testing::HttpServer;
using testing::RawServer;
using testing::RecordedRequest;
using testing::TempDir;
using testing::TestCertificate;

// An HTTPS server whose certificate the test may or may not trust.
class SecureSite {
 public:
  // The members are built in the order folder_, certificate_, server_, whatever the initializer
  // list says, and each needs the one before: the certificate files go into the folder and the
  // server reads them. Keep the declarations in that order.
  explicit SecureSite(const std::string& alt_names = "IP:127.0.0.1,DNS:localhost")
      : certificate_(testing::MakeTestCertificate(folder_.path().string(), "site", alt_names)),
        server_(certificate_.cert_file, certificate_.key_file) {
    // The handler echoes the Cookie header it received, so a test can read off the page which
    // cookies reached the server.
    server_.server().Get(
        "/secure", [](const httplib::Request& request, httplib::Response& response) {
          response.set_header("Set-Cookie", "tls=1; Secure");
          response.set_content("secret page " + request.get_header_value("Cookie"), "text/html");
        });
    // ASSERT_TRUE cannot stand in a constructor because it returns from the function, so a failed
    // start is recorded here and the test goes on.
    EXPECT_TRUE(server_.Start());
  }
  // The trusted certificates are set through a free function and would outlast this object.
  // Resetting them here keeps one test's Trust() from making a later untrusted-certificate test
  // succeed.
  ~SecureSite() { transport::SetTrustedCertificates(""); }

  void Trust() { transport::SetTrustedCertificates(certificate_.cert_file); }
  std::string Url(std::string_view path) const { return server_.Url(path); }
  int port() const { return server_.port(); }

 private:
  TempDir folder_;
  TestCertificate certificate_;
  HttpServer server_;
};

TEST(WebRequestTls, UntrustedCertificateGives711) {
  SecureSite site;
  const WebResponse response = WebRequest(site.Url("/secure"));
  EXPECT_EQ(response.status_text, Text(status::kSendFailed));
  EXPECT_EQ(response.text, "");
  EXPECT_FALSE(response.returned_headers.has_value());
}

TEST(WebRequestTls, TrustedCertificateServesThePage) {
  SecureSite site;
  // Trust() has to come before the request; without it this is the same setup as the untrusted
  // test above.
  site.Trust();
  Text cookies = "sid=1";
  const WebResponse response = WebRequest(site.Url("/secure"), {.cookie_text = &cookies});
  EXPECT_EQ(response.status_text, "200 OK");
  EXPECT_EQ(response.text, "secret page sid=1");
  // The new cookie is put in front of the one already held, and its "Secure" attribute is not kept
  // in the text.
  EXPECT_EQ(cookies, "tls=1; sid=1");
}

TEST(WebRequestTls, CertificateForAnotherHostGives711) {
  // The certificate is trusted but names only elsewhere.test, while the address uses 127.0.0.1.
  // The host name check is thus the one thing left that can make the request fail.
  SecureSite site("DNS:elsewhere.test");
  site.Trust();
  EXPECT_EQ(WebRequest(site.Url("/secure")).status_text, Text(status::kSendFailed));
}

TEST(WebRequestProxy, PlainRequestGoesThroughTheProxyWithItsCredentials) {
  RawServer origin(RawServer::Reply(HttpResponse(200, "OK", {}, "via proxy")));
  ForwardProxy proxy;
  const WebResponse response =
      WebRequest(origin.Url("/p?q=1"),
                 {.proxy = proxy.HostPort(), .proxy_user = "pu", .proxy_password = "pw"});
  EXPECT_EQ(response.status_text, "200 OK");
  EXPECT_EQ(response.text, "via proxy");
  // The count is asserted, not merely expected, because the next line indexes the first entry.
  ASSERT_EQ(proxy.Requests().size(), 1u);
  const RecordedRequest at_proxy = proxy.Requests()[0];
  // A proxy is sent the whole address in the request line, since it has to learn the origin from
  // it. The origin, checked below, gets only the path and query.
  EXPECT_EQ(at_proxy.request_line, "GET " + origin.Url("/p?q=1") + " HTTP/1.1");
  // This is the Base64 form of "pu:pw", the user and password joined by a colon.
  EXPECT_EQ(at_proxy.Header("Proxy-Authorization"), "Basic cHU6cHc=");
  EXPECT_EQ(at_proxy.Header("User-Agent").empty(), false);
  ASSERT_EQ(origin.Requests().size(), 1u);
  EXPECT_EQ(origin.Requests()[0].request_line, "GET /p?q=1 HTTP/1.1");
}

TEST(WebRequestProxy, TheProxySeesNoLineBeyondTheBlockAndItsCredentials) {
  RawServer origin(RawServer::Reply(HttpResponse(200, "OK")));
  ForwardProxy proxy;
  // The answer is ignored, as only what the proxy recorded matters. With default_headers off, the
  // list of names below is complete: an extra line such as User-Agent would make the comparison
  // fail.
  WebRequest(origin.Url("/"), {.header_text = "X-Mine: 1",
                               .proxy = proxy.HostPort(),
                               .proxy_user = "pu",
                               .proxy_password = "pw",
                               .default_headers = false});
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].HeaderNames(),
            (std::vector<std::string>{"Host", "Proxy-Authorization", "X-Mine"}));
}

TEST(WebRequestProxy, ProxyCredentialsNeedBothUserAndPassword) {
  RawServer origin(RawServer::Reply(HttpResponse(200, "OK")));
  ForwardProxy proxy;
  // A user without a password must not be sent as half a credential, so the proxy is expected to
  // see no value at all.
  WebRequest(origin.Url("/"), {.proxy = proxy.HostPort(), .proxy_user = "pu"});
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Header("Proxy-Authorization"), "");
}

TEST(WebRequestProxy, HttpsTunnelsThroughConnect) {
  SecureSite site;
  site.Trust();
  ForwardProxy proxy;
  const WebResponse response =
      WebRequest(site.Url("/secure"), {.header_text = "X-Private: only-for-origin",
                                       .proxy = proxy.HostPort(),
                                       .proxy_user = "pu",
                                       .proxy_password = "pw"});
  EXPECT_EQ(response.status_text, "200 OK");
  // No cookie_text is passed, so the handler appends nothing and the page ends with the space.
  EXPECT_EQ(response.text, "secret page ");
  // The proxy records the CONNECT alone; the GET travels encrypted through the tunnel and does not
  // show up as a second request.
  ASSERT_EQ(proxy.Requests().size(), 1u);
  const RecordedRequest connect = proxy.Requests()[0];
  EXPECT_EQ(connect.request_line, "CONNECT 127.0.0.1:" + std::to_string(site.port()) + " HTTP/1.1");
  EXPECT_EQ(connect.Header("Proxy-Authorization"), "Basic cHU6cHc=");
  // The request's own lines stay inside the tunnel.
  EXPECT_EQ(connect.HeaderNames(), (std::vector<std::string>{"Host", "Proxy-Authorization"}));
}

TEST(WebRequestProxy, UnreachableProxyGives711) {
  RawServer origin(RawServer::Reply(HttpResponse(200, "OK")));
  // Nothing is expected to listen on port 1 of loopback. The origin is up and reachable, so its
  // empty request list proves that the client does not fall back to a direct connection when the
  // proxy fails.
  const WebResponse response = WebRequest(origin.Url("/"), {.proxy = "127.0.0.1:1"});
  EXPECT_EQ(response.status_text, Text(status::kSendFailed));
  EXPECT_TRUE(origin.Requests().empty());
}

}  // namespace
}  // namespace ferrowick::http
