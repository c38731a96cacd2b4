// The emlog pro API key as the login and the posting run hold it: the secret
// of the window's typed credentials (the password field's text), spaces cut
// off both ends, in UTF-8, wiped when the holder ends.
#pragma once

#include <string>

#include "ui/window.h"

namespace ferrowick::publish::pro {

class ApiKey {
 public:
  explicit ApiKey(ui::Window& window);
  ~ApiKey();
  ApiKey(const ApiKey&) = delete;
  ApiKey& operator=(const ApiKey&) = delete;

  const std::string& utf8() const { return key_; }

 private:
  std::string key_;
};

}  // namespace ferrowick::publish::pro
