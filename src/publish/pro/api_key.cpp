/*
 * Reads the password field once, on construction, and clears both intermediate copies, so key_ is
 * the copy that lasts until the destructor wipes it.
 */
#include "publish/pro/api_key.h"

#include "publish/page_text.h"
#include "text/codecs.h"
#include "text/wipe.h"

namespace ferrowick::publish::pro {

ApiKey::ApiKey(ui::Window& window) {
  text::Text field = window.FieldText(ui::kFieldPassword);
  text::Text trimmed = TrimWhiteSpace(field);
  key_ = text::TextToUtf8(trimmed);
  text::WipeAndClear(field);
  text::WipeAndClear(trimmed);
}

ApiKey::~ApiKey() { text::WipeAndClear(key_); }

}  // namespace ferrowick::publish::pro
