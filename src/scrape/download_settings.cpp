#include "scrape/download_settings.h"

#include <algorithm>

#include "text/codecs.h"

namespace ferrowick::scrape {

DownloadSettings DownloadSettings::For(const Rules& rules, const DownloadEnvironment& environment) {
  DownloadSettings settings;
  settings.retries = rules.RetryCount();
  settings.delay_ms = rules.DelayMs();
  settings.width = std::max(1, rules.ThreadCount());
  settings.proxy = text::Trim(rules.proxy);
  settings.proxy_variables = environment.proxy_variables;
  settings.user_agent = rules.user_agent;
  settings.cookie = rules.cookie;
  settings.ca_bundle = environment.ca_bundle;
  settings.shared_trust = environment.shared_trust;
  settings.ca_file = text::TextToUtf8(text::Trim(rules.ca_file));
  return settings;
}

}  // namespace ferrowick::scrape
