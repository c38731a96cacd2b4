#include "regex/pattern.h"

#include <cstdint>
#include <string>

#include "regex/internal/literal_filter.h"
#include "regex/internal/pcre2_dialect.h"
#include "regex/internal/subject.h"
#include "text/codecs.h"

namespace ferrowick::regex {

namespace {

// The match data of the calling thread, with room for at least `pairs`
// offset pairs; shared by every pattern the thread matches, and grown only
// for a pattern with more groups than any before. Null when PCRE2 has no
// memory.
pcre2_match_data* ThreadMatchData(uint32_t pairs) {
  thread_local internal::MatchData data;
  if (!data || pcre2_get_ovector_count(data.get()) < pairs) {
    data.reset(pcre2_match_data_create(pairs, nullptr));
  }
  return data.get();
}

}  // namespace

// Written only by the constructor: PCRE2 only reads a compiled pattern and a
// match context while matching, so every thread may use them at once.
struct Pattern::State {
  internal::Code code;
  internal::MatchContext context;
  uint32_t pairs = 0;  // the whole match and each group
  bool ignore_case = true;
  std::optional<std::string> required_text;
};

Pattern::Pattern(std::string_view pattern, const PatternOptions& options) {
  auto state = std::make_unique<State>();
  state->ignore_case = !options.case_sensitive.value_or(false);
  state->code = internal::CompileDialect(text::TextToUtf8(pattern), !state->ignore_case,
                                         options.multiline.value_or(true));
  if (state->code) {
    uint32_t capture_count = 0;
    pcre2_pattern_info(state->code.get(), PCRE2_INFO_CAPTURECOUNT, &capture_count);
    state->pairs = capture_count + 1;
    state->context = internal::BoundedMatchContext();
  }
  if (options.required_text) state->required_text.emplace(*options.required_text);
  state_ = std::move(state);
}

Pattern::~Pattern() = default;

bool Pattern::valid() const { return state_->code != nullptr; }

std::optional<Group> Pattern::FirstGroup(std::string_view subject) const {
  const State& s = *state_;
  if (s.pairs < 2 || !s.context) return std::nullopt;  // invalid, or no group 1
  if (s.required_text && !internal::MayHoldLiteral(subject, *s.required_text, s.ignore_case)) {
    return std::nullopt;
  }
  pcre2_match_data* data = ThreadMatchData(s.pairs);
  if (!data) return std::nullopt;
  const internal::Utf8Subject converted(subject);
  const std::string_view utf8 = converted.utf8();
  const int rc = pcre2_match(s.code.get(), reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(),
                             0, PCRE2_NO_UTF_CHECK, data, s.context.get());
  if (rc < 2) return std::nullopt;  // no match, a limit reached, or group 1 unset
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  // \K in a lookaround: the Regex object reports no match there either.
  if (ovector[0] > ovector[1] || ovector[2] == PCRE2_UNSET) return std::nullopt;
  std::size_t hint = 0;
  const std::size_t begin = converted.offsets().TextOffset(ovector[2], &hint);
  const std::size_t end = converted.offsets().TextOffset(ovector[3], &hint);
  return Group{subject.substr(begin, end - begin), begin};
}

}  // namespace ferrowick::regex
