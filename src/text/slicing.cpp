#include "text/slicing.h"

#include "text/marker_finder.h"

namespace ferrowick::text {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// "#引号" in code page 936: the stand-in for a double quote in markers.
constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";

// One replacement pass: copies the first start - 1 bytes, then replaces up to
// `count` (negative: every) occurrences of `old_text`, found where a character
// starts counting from byte start - 1, and copies the rest. The scan resumes
// behind each replaced occurrence, never inside the emitted text.
Text ReplaceOnce(std::string_view text, std::string_view old_text, std::string_view new_text,
                 int start, int count, bool case_sensitive) {
  const std::size_t begin = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (begin >= text.size() || old_text.empty() || count == 0) return Text(text);
  internal::MarkerFinder finder(text, old_text, !case_sensitive, begin);
  Text out;
  out.reserve(text.size());
  std::size_t from = begin;
  out.append(text.substr(0, begin));
  for (int made = 0; count < 0 || made < count; ++made) {
    const std::size_t pos = finder.Find(from, text.size());
    if (pos == kNone) break;
    out.append(text.substr(from, pos - from));
    out.append(new_text);
    from = pos + old_text.size();
    finder.SetBoundary(from);
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace

Text LeftOf(std::string_view text, std::string_view marker, int start, bool ignore_case) {
  int p;
  if (start >= 0) {
    p = FindForward(text, marker, start, ignore_case);
  } else {
    const int n = start == -1 ? 0 : -start;
    p = FindBackward(text, marker, static_cast<int>(text.size()) - n + 1, ignore_case);
  }
  if (p == -1) return Text();
  return Text(text.substr(0, static_cast<std::size_t>(p) - 1));
}

Text RightOf(std::string_view text, std::string_view marker, int start, bool ignore_case) {
  int p;
  if (start >= 0) {
    p = FindBackward(text, marker, static_cast<int>(text.size()) - start + 1, ignore_case);
  } else {
    const int n = start == -1 ? 0 : -start;
    p = FindForward(text, marker, n, ignore_case);
  }
  if (p == -1) return Text();
  return RightBytes(text, static_cast<int>(text.size() - marker.size()) - p + 1);
}

namespace {

// Where Between's markers are: p the 1-based position of `before` (-1: not
// found), q just behind it, r the position of `after` from q on (-1: none).
struct MarkerPlaces {
  int p = -1;
  int q = 0;
  int r = -1;
};

MarkerPlaces PlaceMarkers(std::string_view text, std::string_view before, std::string_view after,
                          int start, bool ignore_case) {
  const Text before_marker = ReplaceOnce(before, kQuoteMarker, "\"", 1, -1, true);
  const Text after_marker = ReplaceOnce(after, kQuoteMarker, "\"", 1, -1, true);
  MarkerPlaces places;
  places.p = FindForward(text, before_marker, start, ignore_case);
  if (places.p == -1) return places;
  places.q = places.p + static_cast<int>(before_marker.size());
  places.r = FindForward(text, after_marker, places.q, ignore_case);
  return places;
}

}  // namespace

Text Between(std::string_view text, std::string_view before, std::string_view after, int start,
             bool ignore_case) {
  const auto [p, q, r] = PlaceMarkers(text, before, after, start, ignore_case);
  if (p == -1) return Text();
  if (r == -1 || r <= q) return Text();
  return Text(text.substr(static_cast<std::size_t>(q) - 1, static_cast<std::size_t>(r - q)));
}

MarkersFound FindMarkers(std::string_view text, std::string_view before, std::string_view after,
                         int start, bool ignore_case) {
  const MarkerPlaces places = PlaceMarkers(text, before, after, start, ignore_case);
  if (places.p == -1) return MarkersFound::kNoBefore;
  if (places.r == -1) return MarkersFound::kNoAfter;
  return MarkersFound::kBoth;
}

Text ReplacePairs(std::string_view text, std::initializer_list<ReplacePair> pairs,
                  const ReplaceOptions& options) {
  const int start = options.start.value_or(1) == 0 ? 1 : options.start.value_or(1);
  const int count = options.count.value_or(-1) < 0 ? -1 : options.count.value_or(-1);
  const bool case_sensitive = options.case_sensitive.value_or(false);
  Text result(text);
  for (const ReplacePair& pair : pairs) {
    result = ReplaceOnce(result, pair.old_text, pair.new_text, start, count, case_sensitive);
  }
  return result;
}

}  // namespace ferrowick::text
