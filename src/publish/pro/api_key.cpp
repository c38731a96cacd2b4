#include "publish/pro/api_key.h"

#include "publish/page_text.h"
#include "text/codecs.h"
#include "text/wipe.h"

namespace ferrowick::publish::pro {

ApiKey::ApiKey(ui::Window& window) {
  ui::TypedCredentials typed = window.Credentials();
  text::Text trimmed = TrimWhiteSpace(typed.secret);
  key_ = text::TextToUtf8(trimmed);
  text::WipeAndClear(typed.secret);
  text::WipeAndClear(trimmed);
}

ApiKey::~ApiKey() { text::WipeAndClear(key_); }

}  // namespace ferrowick::publish::pro
