#include "text/slicing.h"

#include <algorithm>

#include "text/marker_finder.h"

namespace ferrowick::text {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// "#引号" in code page 936: the stand-in for a double quote in markers.
constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";

// One replacement pass into `out`: the first start - 1 bytes, then up to
// `count` (negative: every) occurrences of `old_text` replaced, found where a
// character starts counting from byte start - 1, then the rest. The scan
// resumes behind each replaced occurrence, never inside the emitted text.
// False, with `out` untouched, when nothing is replaced. The first few
// occurrences are found before anything is copied, so a text with no more
// than those is copied once into a result of its final size; with more, the
// result grows as the rest are found.
bool ReplaceInto(std::string_view text, std::string_view old_text, std::string_view new_text,
                 int start, int count, bool case_sensitive, Text& out) {
  const std::size_t begin = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (begin >= text.size() || old_text.empty() || count == 0) return false;
  internal::MarkerFinder finder(text, old_text, !case_sensitive, begin);
  const auto wanted = [count](std::size_t made) {
    return count < 0 || made < static_cast<std::size_t>(count);
  };
  constexpr std::size_t kFirst = 16;
  std::size_t first[kFirst];
  std::size_t found = 0;
  std::size_t from = begin;
  bool more = false;  // kFirst were found and the scan goes on
  while (wanted(found)) {
    if (found == kFirst) {
      more = true;
      break;
    }
    const std::size_t pos = finder.Find(from, text.size());
    if (pos == kNone) break;
    first[found++] = pos;
    from = pos + old_text.size();
    finder.SetBoundary(from);
  }
  if (found == 0) return false;
  const std::size_t size = text.size() - found * old_text.size() + found * new_text.size();
  Text result;
  result.reserve(more ? std::max(size, text.size()) : size);
  std::size_t copied = 0;
  for (std::size_t i = 0; i < found; ++i) {
    result.append(text.substr(copied, first[i] - copied));
    result.append(new_text);
    copied = first[i] + old_text.size();
  }
  for (std::size_t made = found; more && wanted(made); ++made) {
    const std::size_t pos = finder.Find(from, text.size());
    if (pos == kNone) break;
    result.append(text.substr(copied, pos - copied));
    result.append(new_text);
    copied = from = pos + old_text.size();
    finder.SetBoundary(from);
  }
  result.append(text.substr(copied));
  out = std::move(result);
  return true;
}

struct PassOptions {
  int start;
  int count;
  bool case_sensitive;
};

PassOptions PassOptionsOf(const ReplaceOptions& options) {
  return {.start = options.start.value_or(1) == 0 ? 1 : options.start.value_or(1),
          .count = options.count.value_or(-1) < 0 ? -1 : options.count.value_or(-1),
          .case_sensitive = options.case_sensitive.value_or(false)};
}

// Each pair over the result of the one before, starting from `text`; false,
// with `out` untouched, when no pair replaced anything.
bool ReplacePairsInto(std::string_view text, std::initializer_list<ReplacePair> pairs,
                      const ReplaceOptions& options, Text& out) {
  const PassOptions pass = PassOptionsOf(options);
  Text result;
  bool replaced = false;
  for (const ReplacePair& pair : pairs) {
    replaced |= ReplaceInto(replaced ? std::string_view(result) : text, pair.old_text,
                            pair.new_text, pass.start, pass.count, pass.case_sensitive, result);
  }
  if (replaced) out = std::move(result);
  return replaced;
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

// `marker` with each "#引号" as a double quote: the marker itself when it has
// none, else its rewritten form kept in `storage`.
std::string_view UnquotedMarker(std::string_view marker, Text& storage) {
  if (ReplaceInto(marker, kQuoteMarker, "\"", 1, -1, true, storage)) return storage;
  return marker;
}

MarkerPlaces PlaceMarkers(std::string_view text, std::string_view before, std::string_view after,
                          int start, bool ignore_case) {
  Text before_storage;
  Text after_storage;
  const std::string_view before_marker = UnquotedMarker(before, before_storage);
  const std::string_view after_marker = UnquotedMarker(after, after_storage);
  MarkerPlaces places;
  places.p = FindForward(text, before_marker, start, ignore_case);
  if (places.p == -1) return places;
  places.q = places.p + static_cast<int>(before_marker.size());
  places.r = FindForward(text, after_marker, places.q, ignore_case);
  return places;
}

}  // namespace

MarkerCut CutBetween(std::string_view text, std::string_view before, std::string_view after,
                     int start, bool ignore_case) {
  const auto [p, q, r] = PlaceMarkers(text, before, after, start, ignore_case);
  if (p == -1) return {.between = {}, .found = MarkersFound::kNoBefore};
  if (r == -1) return {.between = {}, .found = MarkersFound::kNoAfter};
  if (r <= q) return {};
  return {.between = text.substr(static_cast<std::size_t>(q) - 1, static_cast<std::size_t>(r - q))};
}

Text Between(std::string_view text, std::string_view before, std::string_view after, int start,
             bool ignore_case) {
  return Text(CutBetween(text, before, after, start, ignore_case).between);
}

MarkersFound FindMarkers(std::string_view text, std::string_view before, std::string_view after,
                         int start, bool ignore_case) {
  return CutBetween(text, before, after, start, ignore_case).found;
}

Text ReplacePairs(std::string_view text, std::initializer_list<ReplacePair> pairs,
                  const ReplaceOptions& options) {
  Text out;
  if (!ReplacePairsInto(text, pairs, options, out)) return Text(text);
  return out;
}

void ReplacePairsInPlace(Text& text, std::initializer_list<ReplacePair> pairs,
                         const ReplaceOptions& options) {
  Text out;
  if (ReplacePairsInto(text, pairs, options, out)) text = std::move(out);
}

}  // namespace ferrowick::text
