// LeftOf, RightOf, Between and ReplacePairs on random texts, markers, starts
// and counts. Results must stay within the input and never read past it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "text/slicing.h"
#include "text/text.h"

using namespace ferrowick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto p = fuzz::SplitInput(data, size, 5);
  const std::string_view text = p[0], a = p[1], b = p[2];
  const int start = fuzz::SmallInt(p[3]);
  const bool ignore_case = !p[4].empty() && (p[4][0] & 1);

  text::Text left = text::LeftOf(text, a, start, ignore_case);
  text::Text right = text::RightOf(text, a, start, ignore_case);
  text::Text between = text::Between(text, a, b, start, ignore_case);
  if (left.size() > text.size() || right.size() > text.size() || between.size() > text.size()) {
    __builtin_trap();
  }
  text::ReplaceOptions options{
      .count = fuzz::SmallInt(p[4]), .start = start, .case_sensitive = !ignore_case};
  text::Text replaced = text::ReplacePairs(text, {{a, b}, {b, a}}, options);
  (void)replaced;
  text::Split(text, a);
  text::Trim(text);
  text::FindIgnoreCase(text, a, start);
  return 0;
}
