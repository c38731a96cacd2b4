// The regex dialect on PCRE2, shared by the Regex object and the Pattern:
// owning handles for PCRE2's objects, the compile options of the dialect, and
// the bounds every match attempt runs under. Patterns and subjects here are
// UTF-8.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace ferrowick::regex::internal {

// Bounds that make a pathological pattern end with no match: backtracking
// steps per match attempt and backtracking depth.
inline constexpr uint32_t kMatchLimit = 5'000'000;
inline constexpr uint32_t kDepthLimit = 100'000;

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct CompileContextDeleter {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct JitStackDeleter {
  void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};

using Code = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;
using MatchContext = std::unique_ptr<pcre2_match_context, MatchContextDeleter>;

// `utf8_pattern` compiled in the dialect: UTF mode, LF newlines, JavaScript
// escapes and unset back-references, empty classes allowed, "$" at the very
// end only, no \C; letter case ignored unless `case_sensitive`, "^" and "$" at
// line ends when `multiline`. Null for an invalid pattern. Without `utf`,
// the same options over single bytes (for an ASCII pattern run over a Text's
// own bytes, see ascii_pattern.h).
inline Code CompileDialect(std::string_view utf8_pattern, bool case_sensitive, bool multiline,
                           bool utf = true) {
  std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(
      pcre2_compile_context_create(nullptr));
  if (!context) return nullptr;
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  uint32_t flags = (utf ? PCRE2_UTF : 0) | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                   PCRE2_ALLOW_EMPTY_CLASS | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;
  if (!case_sensitive) flags |= PCRE2_CASELESS;
  if (multiline) flags |= PCRE2_MULTILINE;
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  return Code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8_pattern.data()), utf8_pattern.size(),
                            flags, &error, &error_offset, context.get()));
}

// A match context with the dialect's bounds; null when PCRE2 has no memory.
inline MatchContext BoundedMatchContext() {
  MatchContext context(pcre2_match_context_create(nullptr));
  if (context) {
    pcre2_set_match_limit(context.get(), kMatchLimit);
    pcre2_set_depth_limit(context.get(), kDepthLimit);
  }
  return context;
}

}  // namespace ferrowick::regex::internal
