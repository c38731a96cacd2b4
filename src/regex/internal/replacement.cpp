/*
 * Builds the result in one forward pass: ExpandMatches copies the subject's bytes between matches
 * and calls Expand at each match to append its replacement. Expand reads the replacement afresh
 * for every match, taking group text from that match's row of spans. Both append to the same
 * output, so call order is output order.
 */
#include "regex/internal/replacement.h"

namespace ferrowick::regex::internal {

namespace {

constexpr std::size_t kUnset = std::string_view::npos;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void AppendSpan(text::Text& out, std::string_view subject, const Span& span) {
  // A group that took no part adds nothing, so its reference vanishes from the output.
  if (span.begin != kUnset) out.append(subject.substr(span.begin, span.end - span.begin));
}

// Appends `replacement` expanded for one match.
void Expand(text::Text& out, std::string_view subject, const Span* match, std::size_t groups,
            std::string_view replacement) {
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c != '$' || i + 1 == replacement.size()) {
      // Copy a whole character, so a "$" is only seen where a character starts.
      const std::size_t length = text::CharLength(replacement, i);
      out.append(replacement.substr(i, length));
      i += length - 1;
      continue;
    }
    const char next = replacement[i + 1];
    if (next == '$') {
      out += '$';
      ++i;
    } else if (next == '&') {
      AppendSpan(out, subject, match[0]);
      ++i;
    } else if (next == '`') {
      out.append(subject.substr(0, match[0].begin));
      ++i;
    } else if (next == '\'') {
      out.append(subject.substr(match[0].end));
      ++i;
    } else if (IsDigit(next)) {
      const std::size_t one = static_cast<std::size_t>(next - '0');
      std::size_t two = kUnset;
      if (i + 2 < replacement.size() && IsDigit(replacement[i + 2])) {
        two = one * 10 + static_cast<std::size_t>(replacement[i + 2] - '0');
      }
      // Two digits win when that group exists: "$12" is group 12 given twelve groups, and "$01" is
      // group 1. "$00" fails both tests and stays literal.
      if (two != kUnset && two >= 1 && two <= groups) {
        AppendSpan(out, subject, match[two]);
        i += 2;
      } else if (one >= 1 && one <= groups) {
        AppendSpan(out, subject, match[one]);
        ++i;
      } else {
        // The digit is not skipped; the next turn copies it as ordinary text.
        out += '$';
      }
    } else {
      out += '$';
    }
  }
}

}  // namespace

text::Text ExpandMatches(std::string_view subject, const std::vector<Span>& spans,
                         std::size_t groups, std::string_view replacement) {
  text::Text out;
  out.reserve(subject.size());
  std::size_t copied = 0;
  for (std::size_t first = 0; first + groups < spans.size(); first += groups + 1) {
    const Span* match = &spans[first];
    // Needs matches that ascend without overlap, or the unsigned length wraps. An empty match only
    // inserts.
    out.append(subject.substr(copied, match[0].begin - copied));
    Expand(out, subject, match, groups, replacement);
    copied = match[0].end;
  }
  out.append(subject.substr(copied));
  return out;
}

}  // namespace ferrowick::regex::internal
