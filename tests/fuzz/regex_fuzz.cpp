// The Regex object with a random pattern and subject and random options; the
// match and depth limits must end every search, and every reported position
// must lie inside the subject.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "regex/regex.h"

using namespace ferrowick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto p = fuzz::SplitInput(data, size, 3);
  const uint8_t flags = p[2].empty() ? 0 : static_cast<uint8_t>(p[2][0]);
  regex::Regex re;
  regex::SearchOptions options{.case_sensitive = (flags & 1) != 0,
                               .multiline = (flags & 2) != 0,
                               .global = (flags & 4) == 0,
                               .quote_marker = (flags & 8) != 0};
  if (!re.Search(p[0], p[1], options)) return 0;
  for (int n = 1; n <= re.MatchCount() && n <= 64; ++n) {
    int position = -1;
    text::Text match = re.MatchText(n, &position);
    if (position < 0 || static_cast<size_t>(position) + match.size() > p[1].size()) {
      __builtin_trap();
    }
    for (int k = 1; k <= re.SubMatchCount() && k <= 8; ++k) re.SubMatchText(n, k, &position);
  }
  re.ReplaceMatches("[$1$&]");
  return 0;
}
