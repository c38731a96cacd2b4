#include "scrape/fetch.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <random>
#include <utility>

#include "http/retry_after.h"
#include "http/status_texts.h"
#include "http/web_request.h"
#include "scrape/proxy_rule.h"

namespace ferrowick::scrape {

using text::Text;

namespace {

constexpr long kMaxBackoffMs = 60'000;
constexpr long kMaxRetryAfterSeconds = 300;

// The answers a download is tried again after.
bool IsRetriedStatus(int code) {
  return code == 408 || code == 429 || code == 500 || code == 502 || code == 503 || code == 504;
}

// The status code at the front of a status text ("503 Service Unavailable").
int StatusCode(std::string_view status_text) {
  if (status_text.size() < 3) return 0;
  int code = 0;
  for (char c : status_text.substr(0, 3)) {
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

// The failures a download is tried again after: connecting or sending failed,
// no answer came (a time-out), the body broke off (a reset).
bool IsRetriedFailure(std::string_view failure) {
  return failure == http::status::kSendFailed || failure == http::status::kNoResponse ||
         failure == http::status::kReadFailed;
}

// Sleeps for `wait`; false when `stop` was requested first.
bool WaitUnlessStopped(const std::stop_token& stop, std::chrono::milliseconds wait) {
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  woken.wait_for(lock, stop, wait, [] { return false; });
  return !stop.stop_requested();
}

bool IsHttps(std::string_view address) {
  return address.size() >= 8 && text::EqualsIgnoreCase(address.substr(0, 8), "https://");
}

http::WebRequestOptions OptionsFor(std::string_view url, std::stop_token stop,
                                   DownloadConnections* connections) {
  http::WebRequestOptions options;
  options.method = http::kGet;
  options.stop = std::move(stop);
  if (connections == nullptr) return options;
  options.connection = connections->ForThisThread();
  const DownloadSettings& settings = connections->settings();
  if (!settings.user_agent.empty()) options.header_text = "User-Agent: " + settings.user_agent;
  if (!settings.proxy.empty()) {
    if (std::optional<ProxyParts> proxy = SplitProxy(settings.proxy)) {
      options.proxy = proxy->address;
      if (!proxy->user.empty()) {
        options.proxy_user = proxy->user;
        options.proxy_password = proxy->password;
      }
    } else {
      options.proxy = settings.proxy;  // refused by the transport: 702 for every request
    }
  }
  options.proxy_kinds = true;
  options.environment_proxy = settings.proxy_variables;
  // The run's store is read at its first https request (to the site or to
  // an https proxy); plain http never needs it.
  if (IsHttps(url) || IsHttps(settings.proxy)) options.trust = connections->Trust();
  return options;
}

}  // namespace

std::chrono::milliseconds RetryWait(int attempt, std::optional<long> retry_after_seconds) {
  if (retry_after_seconds) {
    return std::chrono::seconds(std::clamp(*retry_after_seconds, 0L, kMaxRetryAfterSeconds));
  }
  const long base = std::min(kMaxBackoffMs, 1000L << std::min(attempt, 16));
  thread_local std::minstd_rand random(std::random_device{}());
  const long jitter = std::uniform_int_distribution<long>(0, base / 4)(random);
  return std::chrono::milliseconds(std::min(kMaxBackoffMs, base + jitter));
}

FetchedPage FetchArticle(std::string_view url, std::stop_token stop,
                         DownloadConnections* connections) {
  const http::WebRequestOptions options = OptionsFor(url, stop, connections);
  const int retries = connections != nullptr ? connections->settings().retries : 0;
  // The cookie text is the request's own copy: nothing an answer sets is kept.
  const Text cookie = connections != nullptr ? connections->settings().cookie : Text();
  for (int attempt = 0;; ++attempt) {
    if (connections != nullptr && !connections->BeginRequest(stop)) {
      return FetchedPage({}, Text(http::status::kNoResponse), Text(http::status::kNoResponse));
    }
    http::WebRequestOptions this_try = options;
    Text cookie_text = cookie;
    if (!cookie_text.empty()) {
      this_try.cookie_text = &cookie_text;
      this_try.merge_cookies = false;
    }
    http::WebResponse response = http::WebRequest(url, this_try);
    if (connections != nullptr) connections->EndRequest();
    Text failure;
    Text status = response.status_text.value_or(Text());
    if (http::status::IsFailureText(status)) failure = status;
    const int code = failure.empty() ? StatusCode(status) : 0;
    const bool again = attempt < retries && !stop.stop_requested() &&
                       (failure.empty() ? IsRetriedStatus(code) : IsRetriedFailure(failure));
    if (!again) {
      return FetchedPage(std::move(response.text), std::move(failure), std::move(status));
    }
    ui::RunObserver* events = connections->events();
    int in_flight = 0;
    if ((code == 429 || code == 503) && connections->SlowDown(&in_flight) && events != nullptr) {
      events->DownloadsSlowed(in_flight);
    }
    if (events != nullptr) events->DownloadRetried(Text(url), status);
    const std::optional<long> retry_after =
        response.returned_headers
            ? http::RetryAfterSeconds(*response.returned_headers, std::time(nullptr))
            : std::nullopt;
    if (!WaitUnlessStopped(stop,
                           RetryWait(attempt, failure.empty() ? retry_after : std::nullopt))) {
      return FetchedPage(std::move(response.text), std::move(failure), std::move(status));
    }
  }
}

}  // namespace ferrowick::scrape
