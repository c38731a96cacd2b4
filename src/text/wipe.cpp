#include "text/wipe.h"

#include <string.h>

namespace ferrowick::text {

void WipeAndClear(std::string& text) {
  // Growing to the capacity never reallocates, and makes the bytes past the
  // old end part of the text, so the whole buffer is wiped.
  text.resize(text.capacity());
  explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace ferrowick::text
