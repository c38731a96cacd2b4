// How a scrape run downloads from the source site, taken from its rules when
// it starts (下载设置: 重试次数, 请求间隔, 代理, User-Agent, 采集Cookie,
// 证书文件) and from what the front end says of its environment. Every
// default leaves the requests as a run without these rules sends them.
#pragma once

#include <string>

#include "scrape/rules.h"
#include "text/text.h"

namespace ferrowick::scrape {

// What the front end takes from its process's environment: ferrowick-run
// follows the proxy variables (http_proxy, https_proxy, no_proxy) when no
// proxy rule is set, and a CA bundle named by SSL_CERT_FILE or CURL_CA_BUNDLE
// instead of the system's. The window takes neither.
struct DownloadEnvironment {
  bool proxy_variables = false;
  std::string ca_bundle;  // UTF-8 path; empty: the system's bundle
  // One certificate store for every https connection of a run; false: each
  // connection reads the bundle itself, as libcurl does on its own (kept for
  // the benchmark that measures the difference).
  bool shared_trust = true;
};

struct DownloadSettings {
  int retries = 0;   // further tries of a failed download
  int delay_ms = 0;  // between the starts of two requests to the site
  int width = 1;     // the run's requests in flight at most (its thread count)
  text::Text proxy;  // the 代理 rule, user and password included; empty: none
  bool proxy_variables = false;
  text::Text user_agent;  // empty: the Web request's usual line
  text::Text cookie;      // empty: no Cookie line
  std::string ca_bundle;  // replaces the system's bundle; empty: the system's
  std::string ca_file;    // trusted beside the bundle; empty: none
  // One certificate store for every https connection of the run (parsed
  // once); false: each connection reads the bundle itself, as libcurl does.
  bool shared_trust = true;

  // The settings of a run with `rules` (its thread count as the width).
  static DownloadSettings For(const Rules& rules, const DownloadEnvironment& environment = {});
};

}  // namespace ferrowick::scrape
