#include "regex/regex.h"

#include <atomic>
#include <vector>

#include "regex/internal/ascii_pattern.h"
#include "regex/internal/pcre2_dialect.h"
#include "regex/internal/replacement.h"
#include "regex/internal/span_store.h"
#include "regex/internal/subject.h"
#include "text/codecs.h"
#include "text/slicing.h"

namespace ferrowick::regex {

namespace {

using internal::BoundedMatchContext;
using internal::Code;
using internal::CompileDialect;
using internal::ExpandMatches;
using internal::JitStackDeleter;
using internal::MatchContext;
using internal::MatchData;
using internal::MatchesAsciiOnly;
using internal::OffsetMap;
using internal::Span;
using internal::SpanStore;
using internal::Utf8Subject;

// "#引号" in code page 936, the stand-in for a double quote.
constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";

// The most the JIT's own stack may grow to; beside the dialect's match and
// depth limits, it makes a pathological pattern end with no match.
constexpr std::size_t kJitStackMax = 16 << 20;
// Below this subject size the interpreter runs: compiling the pattern to
// machine code costs more than it saves, and even quadratic backtracking over
// so short a subject ends quickly.
constexpr std::size_t kJitMinSubject = 2 * 1024;

constexpr std::size_t kUnset = std::string_view::npos;

Code Compile(std::string_view pattern, const SearchOptions& options, bool utf = true) {
  return CompileDialect(text::TextToUtf8(pattern), options.case_sensitive.value_or(false),
                        options.multiline.value_or(true), utf);
}

// True when byte `at` of a GB18030 text surely starts a character: it opens
// the text, or follows a byte that is never the second or fourth byte of a
// character (below 0x30, or 0x3A to 0x3F), or follows an ASCII-looking byte
// that itself follows one below 0x80. Bytes of 0x30 to 0x7E can be trail
// bytes; anything less sure is left to the walk over UTF-8.
bool SureStart(const unsigned char* text, std::size_t at) {
  if (at == 0) return true;
  const unsigned char before = text[at - 1];
  if (before < 0x30 || (before >= 0x3A && before <= 0x3F)) return true;
  return before < 0x80 && (at == 1 || text[at - 2] < 0x80);
}

// The global walk of pcre2demo over `subject` (UTF-8, or with `bytes` a
// Text's own bytes), every match's spans appended to `spans`: after an empty
// match, first look for a non-empty one at the same place, else step one
// character on. With machine code and no options, the JIT's own entry runs:
// it skips the checks pcre2_match repeats at every call (the subject is
// valid UTF-8 and the offset within it). The anchored retry after an empty
// match takes pcre2_match, which leaves it to the interpreter. Over bytes,
// false as soon as a match does not surely start a character (SureStart),
// holds a byte above 0x7F or reaches a limit: the walk is then to be made
// over UTF-8.
bool Walk(pcre2_code* code, std::string_view subject, bool bytes, bool global, bool jit,
          std::size_t groups, pcre2_match_data* match_data, pcre2_match_context* context,
          SpanStore& spans) {
  const auto* data = reinterpret_cast<PCRE2_SPTR>(subject.data());
  const auto* raw = reinterpret_cast<const unsigned char*>(subject.data());
  PCRE2_SIZE offset = 0;
  uint32_t flags = 0;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data);
  while (offset <= subject.size()) {
    const int rc = jit && flags == 0
                       ? pcre2_jit_match(code, data, subject.size(), offset, 0, match_data, context)
                       : pcre2_match(code, data, subject.size(), offset,
                                     flags | (bytes ? 0 : PCRE2_NO_UTF_CHECK), match_data, context);
    if (rc == PCRE2_ERROR_NOMATCH && flags != 0) {
      ++offset;
      while (!bytes && offset < subject.size() && (raw[offset] & 0xC0) == 0x80) ++offset;
      flags = 0;
      continue;
    }
    // A limit counts the start places tried, more over bytes than over UTF-8
    // characters: over bytes, reaching one leaves the walk to UTF-8.
    if (rc < 0 && bytes && rc != PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) break;                   // no further match, or a limit reached: the walk ends here
    if (ovector[0] > ovector[1]) break;  // \K in a lookaround; nothing sane to report
    if (bytes) {
      if (!SureStart(raw, ovector[0])) return false;
      for (PCRE2_SIZE at = ovector[0]; at < ovector[1]; ++at) {
        if (raw[at] >= 0x80) return false;
      }
    }
    Span* row = spans.AppendRow();
    for (std::size_t k = 0; k <= groups; ++k) {
      if (k >= static_cast<std::size_t>(rc) || ovector[2 * k] == PCRE2_UNSET) {
        row[k] = {kUnset, kUnset};
      } else {
        row[k] = {ovector[2 * k], ovector[2 * k + 1]};
      }
    }
    if (!global) break;
    offset = ovector[1];
    flags = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    if (ovector[0] == ovector[1] && offset == subject.size()) break;
  }
  return true;
}

// Prepares `code` for a walk over `size` bytes: machine code for a long
// subject, with its own bounded stack in `context`. True when the JIT runs.
bool PrepareJit(pcre2_code* code, std::size_t size, pcre2_match_context* context,
                std::unique_ptr<pcre2_jit_stack, JitStackDeleter>& jit_stack) {
  if (size < kJitMinSubject || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) return false;
  jit_stack.reset(pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr));
  if (jit_stack) pcre2_jit_stack_assign(context, nullptr, jit_stack.get());
  return true;
}

}  // namespace

struct Regex::State {
  bool has_expression = false;
  text::Text pattern;
  text::Text subject;
  Code code;
  std::size_t groups = 0;
  std::size_t match_count = 0;
  // Per match groups + 1 spans in a row, as UTF-8 offsets of the converted
  // subject: they become Text offsets only when asked for, so a search whose
  // caller only counts never pays for the mapping. Kept in blocks: a growing
  // vector would copy itself and touch fresh memory at every doubling, which
  // costs more than the matching over a page of thousands of links.
  SpanStore spans;
  OffsetMap offsets;
  // Where the last lookup ended in the map, so that reading the matches in
  // order steps on from one to the next. Only a starting point: any value
  // gives the same results, so readers on several threads may share it.
  mutable std::atomic<std::size_t> hint{0};

  std::size_t TextOffset(std::size_t utf8_offset) const {
    std::size_t at = hint.load(std::memory_order_relaxed);
    const std::size_t result = offsets.TextOffset(utf8_offset, &at);
    hint.store(at, std::memory_order_relaxed);
    return result;
  }
};

Regex::Regex() : state_(std::make_unique<State>()) {}
Regex::~Regex() = default;

bool Regex::Search(std::string_view pattern, std::string_view subject,
                   const SearchOptions& options) {
  State& s = *state_;
  s.code.reset();
  s.spans = SpanStore();
  s.offsets = OffsetMap();
  s.hint.store(0, std::memory_order_relaxed);
  s.match_count = 0;
  s.groups = 0;
  s.has_expression = true;
  s.pattern = options.quote_marker.value_or(false)
                  ? text::ReplacePairs(pattern, {{kQuoteMarker, "\""}}, {.case_sensitive = true})
                  : text::Text(pattern);
  s.subject = text::Text(subject);
  const bool global = options.global.value_or(true);
  const bool caseless = !options.case_sensitive.value_or(false);
  // An ASCII pattern over a long subject runs over the Text's own bytes when
  // that gives the same matches (ascii_pattern.h): no UTF-8 copy of the
  // subject and no offset map. A walk that meets a match it cannot be sure
  // of is made again over UTF-8.
  if (s.subject.size() >= kJitMinSubject && MatchesAsciiOnly(s.pattern, caseless)) {
    Code bytes_code = Compile(s.pattern, options, false);
    MatchContext context = BoundedMatchContext();
    if (bytes_code && context) {
      MatchData match_data(pcre2_match_data_create_from_pattern(bytes_code.get(), nullptr));
      uint32_t capture_count = 0;
      pcre2_pattern_info(bytes_code.get(), PCRE2_INFO_CAPTURECOUNT, &capture_count);
      std::unique_ptr<pcre2_jit_stack, JitStackDeleter> jit_stack;
      const bool jit = PrepareJit(bytes_code.get(), s.subject.size(), context.get(), jit_stack);
      SpanStore spans(capture_count + 1);
      if (match_data && Walk(bytes_code.get(), s.subject, true, global, jit, capture_count,
                             match_data.get(), context.get(), spans)) {
        s.code = std::move(bytes_code);  // only told apart from no code by later calls
        s.groups = capture_count;
        s.match_count = spans.rows();
        s.spans = std::move(spans);
        return true;
      }
    }
  }

  s.code = Compile(s.pattern, options);
  if (!s.code) return false;

  uint32_t capture_count = 0;
  pcre2_pattern_info(s.code.get(), PCRE2_INFO_CAPTURECOUNT, &capture_count);
  s.groups = capture_count;

  Utf8Subject converted(s.subject);
  const std::string_view utf8 = converted.utf8();

  MatchContext context = BoundedMatchContext();
  MatchData match_data(pcre2_match_data_create_from_pattern(s.code.get(), nullptr));
  if (!context || !match_data) return true;
  std::unique_ptr<pcre2_jit_stack, JitStackDeleter> jit_stack;
  const bool jit = PrepareJit(s.code.get(), utf8.size(), context.get(), jit_stack);

  // The rows in a local, so the loop keeps its cursor in registers across
  // the calls into PCRE2.
  const std::size_t groups = s.groups;
  SpanStore spans(groups + 1);
  Walk(s.code.get(), utf8, false, global, jit, groups, match_data.get(), context.get(), spans);
  s.match_count = spans.rows();
  s.spans = std::move(spans);
  s.offsets = converted.TakeOffsets();
  return true;
}

text::Text Regex::GetPattern() const {
  return state_->has_expression ? state_->pattern : text::Text();
}

text::Text Regex::ReplaceMatches(std::string_view replacement) const {
  const State& s = *state_;
  if (!s.code) return text::Text();
  std::vector<Span> spans;
  spans.reserve(s.spans.rows() * s.spans.width());
  std::size_t hint = 0;
  for (std::size_t row = 0; row < s.spans.rows(); ++row) {
    for (std::size_t k = 0; k < s.spans.width(); ++k) {
      const Span& span = s.spans.at(row, k);
      if (span.begin == kUnset) {
        spans.push_back(span);
      } else {
        const std::size_t begin = s.offsets.TextOffset(span.begin, &hint);
        spans.push_back({begin, s.offsets.TextOffset(span.end, &hint)});
      }
    }
  }
  return ExpandMatches(s.subject, spans, s.groups, replacement);
}

int Regex::MatchCount() const { return static_cast<int>(state_->match_count); }

text::Text Regex::MatchText(int n, int* position) const { return SpanText(n, 0, position); }

text::Text Regex::SubMatchText(int n, int k, int* position) const {
  if (k < 1) {
    if (position) *position = -1;
    return text::Text();
  }
  return SpanText(n, k, position);
}

text::Text Regex::SpanText(int n, int k, int* position) const {
  const State& s = *state_;
  if (position) *position = -1;
  if (n < 1 || static_cast<std::size_t>(n) > s.match_count || k < 0 ||
      static_cast<std::size_t>(k) > s.groups) {
    return text::Text();
  }
  const Span& span = s.spans.at(static_cast<std::size_t>(n) - 1, static_cast<std::size_t>(k));
  if (span.begin == kUnset) return text::Text();
  const std::size_t begin = s.TextOffset(span.begin);
  const std::size_t end = s.TextOffset(span.end);
  if (position) *position = static_cast<int>(begin);
  return s.subject.substr(begin, end - begin);
}

int Regex::SubMatchCount() const {
  return state_->match_count == 0 ? 0 : static_cast<int>(state_->groups);
}

}  // namespace ferrowick::regex
