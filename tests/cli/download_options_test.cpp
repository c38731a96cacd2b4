// ferrowick-run's download options end to end, the real program against the
// sample site on 127.0.0.1: --retries over a site failing on purpose brings
// every article; --proxy with a password sends every download through a
// SOCKS5 proxy and leaves the password in no output and no file; without
// --proxy the proxy variables of the environment apply; CURL_CA_BUNDLE or
// SSL_CERT_FILE names the bundle an https site is verified with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "support/forward_proxy.h"
#include "support/socks5_proxy.h"

namespace ferrowick::cli::testing {
namespace {

constexpr std::string_view kPassword = "pw-7Hq2Zx";

// Every file under `folder`, whole.
std::vector<std::pair<std::string, std::string>> FilesUnder(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.emplace_back(entry.path().string(), ReadBytes(entry.path()));
  }
  return files;
}

ChildOptions WithoutProxyVariables(std::vector<std::string> set = {}) {
  ChildOptions options;
  options.unset_env = {"http_proxy", "https_proxy", "HTTPS_PROXY",    "all_proxy",    "ALL_PROXY",
                       "no_proxy",   "NO_PROXY",    "CURL_CA_BUNDLE", "SSL_CERT_FILE"};
  options.set_env = std::move(set);
  return options;
}

TEST(DownloadOptions, RetriesThroughASocksProxyWithAPasswordThatGoesNowhere) {
  sample_site::SiteOptions site = ScrapeRig::DefaultSite();
  site.failure_for = sample_site::FlakyFailure;
  ScrapeRig rig(site);
  ferrowick::testing::Socks5Proxy proxy(true);
  const ChildResult result = RunProgram(
      rig.Args("scrape", {"--retries", "2", "--proxy",
                          "socks5h://reader:" + std::string(kPassword) + "@" + proxy.HostPort(),
                          "--user-agent", "Ferrowick-Test/1"}),
      WithoutProxyVariables());
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const std::vector<std::string> messages = Messages(result.out);
  EXPECT_EQ(Count(messages, "正在采集内容:"), 6);
  EXPECT_GT(Count(messages, "重试："), 0);
  EXPECT_EQ(rig.site.ArticleRequests(), 6);
  // Every connection the site saw came through the proxy (each kept for the
  // downloads of one thread, a new one after each cut-off answer).
  const auto records = proxy.Records();
  EXPECT_FALSE(records.empty());
  EXPECT_EQ(static_cast<int>(records.size()), rig.site.Connections());
  for (const auto& record : records) {
    EXPECT_EQ(record.user, "reader");
    EXPECT_EQ(record.password, kPassword);
  }
  EXPECT_EQ(result.out.find(kPassword), std::string::npos);
  EXPECT_EQ(result.err.find(kPassword), std::string::npos);
  for (const auto& [name, bytes] : FilesUnder(rig.run_directory)) {
    EXPECT_EQ(bytes.find(kPassword), std::string::npos) << name;
  }
}

TEST(DownloadOptions, NoRetriesByDefaultLeavesTheFailedRows) {
  sample_site::SiteOptions site = ScrapeRig::DefaultSite();
  site.failure_for = sample_site::FlakyFailure;
  ScrapeRig rig(site);
  const ChildResult result = RunProgram(rig.Args("scrape"), WithoutProxyVariables());
  EXPECT_EQ(Count(Messages(result.out), "重试："), 0);
  EXPECT_EQ(rig.site.ArticleRequests() + rig.site.FailedAnswers(), 6);  // one try each
}

TEST(DownloadOptions, ProxyVariablesApplyWithoutAProxyOption) {
  ScrapeRig rig;
  ferrowick::testing::ForwardProxy proxy;
  const ChildResult result = RunProgram(
      rig.Args("scrape"), WithoutProxyVariables({"http_proxy=http://" + proxy.HostPort()}));
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(proxy.Requests().size(), 2u + 6u);  // two list pages, six articles
  // no_proxy names the site: nothing goes through the proxy.
  ferrowick::testing::ForwardProxy unused;
  const ChildResult direct = RunProgram(
      rig.Args("scrape"),
      WithoutProxyVariables({"http_proxy=http://" + unused.HostPort(), "no_proxy=127.0.0.1"}));
  EXPECT_EQ(direct.status, 0) << direct.out << direct.err;
  EXPECT_TRUE(unused.Requests().empty());
}

TEST(DownloadOptions, CaBundleVariablesAndCaFileTrustTheSite) {
  sample_site::SiteOptions site = ScrapeRig::DefaultSite();
  site.tls = true;
  ScrapeRig rig(site);
  const std::string certificate = rig.site.CertificateFile();
  struct Case {
    std::vector<std::string> env;
    std::vector<std::string> args;
    int status;
  };
  for (const Case& c : std::vector<Case>{
           {{}, {}, 1},  // the system's bundle alone
           {{"SSL_CERT_FILE=" + certificate}, {}, 0},
           {{"CURL_CA_BUNDLE=" + certificate}, {}, 0},
           {{}, {"--ca-file", certificate}, 0},  // beside the system's
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.env) + ::testing::PrintToString(c.args));
    const ChildResult result = RunProgram(rig.Args("scrape", c.args), WithoutProxyVariables(c.env));
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_EQ(Count(Messages(result.out), "正在采集内容:"), c.status == 0 ? 6 : 0);
  }
}

TEST(DownloadOptions, AnUnreadableCaFileStopsTheRunBeforeAnyRequest) {
  ScrapeRig rig;
  const ChildResult result =
      RunProgram(rig.Args("scrape", {"--ca-file", (rig.dir.path() / "missing.pem").string()}),
                 WithoutProxyVariables());
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  EXPECT_NE(result.err.find("cannot read the certificate file"), std::string::npos) << result.err;
  EXPECT_EQ(rig.site.ListRequests(), 0);
}

}  // namespace
}  // namespace ferrowick::cli::testing
