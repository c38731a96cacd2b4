// Cutting texts before, after and between marker texts, and replacing up to
// five pairs in one pass. Positions are 1-based byte positions in a Text.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace ferrowick::text {

// The text before `marker`. start >= 0 finds the first marker at or after
// `start`; start < 0 searches backwards (-1: the last marker; -n: the last that
// ends at least n bytes before the end). Empty when not found.
//   LeftOf("http://a/list.html", ".html") == "http://a/list"
Text LeftOf(std::string_view text, std::string_view marker, int start = 0,
            bool ignore_case = false);

// The text after `marker`. start >= 0 takes the last marker that ends at least
// `start` bytes before the end (0: the last one); start < 0 the first at or
// after position -start. Empty when not found.
//   RightOf("a====b====c", "====") == "c"
Text RightOf(std::string_view text, std::string_view marker, int start = 0,
             bool ignore_case = false);

// Text between the first `before` and the first `after` behind it; empty when
// either is missing. "#引号" in a marker stands for a double quote.
//   Between("a<b>c<d>", "<", ">") == "b"
Text Between(std::string_view text, std::string_view before, std::string_view after, int start = 0,
             bool ignore_case = false);

// Which of the two markers Between finds: both, or which one is missing
// (kNoAfter: `before` is there but no `after` behind it). Same search as
// Between, so "#引号" stands for a double quote here too.
//   FindMarkers("a<b", "<", ">") == MarkersFound::kNoAfter
enum class MarkersFound { kBoth, kNoBefore, kNoAfter };
MarkersFound FindMarkers(std::string_view text, std::string_view before, std::string_view after,
                         int start = 0, bool ignore_case = false);

// Between and FindMarkers from one search: the text between as a view into
// `text` (empty where Between gives the empty Text) and which markers were
// found, for a caller that wants both without looking twice.
//   CutBetween("a<b>c", "<", ">") == {.between = "b", .found = MarkersFound::kBoth}
struct MarkerCut {
  std::string_view between;
  MarkersFound found = MarkersFound::kBoth;
};
MarkerCut CutBetween(std::string_view text, std::string_view before, std::string_view after,
                     int start = 0, bool ignore_case = false);

// One old/new pair of ReplacePairs.
struct ReplacePair {
  std::string_view old_text;
  std::string_view new_text;
};

struct ReplaceOptions {
  std::optional<int> count = std::nullopt;  // left out or negative: every occurrence
  std::optional<int> start = std::nullopt;  // left out or 0: 1
  std::optional<bool> case_sensitive =
      std::nullopt;  // left out: ASCII letters compared without case
};

// Applies pair 1, then 2 … 5 (any further pair likewise) to the result of the
// one before; a pair with an empty old text changes nothing. Each pass copies
// the first start - 1 bytes, then replaces up to `count` occurrences of old by
// new, scanning character by character and never rescanning emitted text.
//   ReplacePairs("A/b/a", {{"a", "x"}}) == "x/b/x"
Text ReplacePairs(std::string_view text, std::initializer_list<ReplacePair> pairs,
                  const ReplaceOptions& options = {});

// ReplacePairs over `text` itself: the same result, but `text` is rebuilt
// only by a pair that finds something to replace, and left as it is (no copy)
// when none does.
void ReplacePairsInPlace(Text& text, std::initializer_list<ReplacePair> pairs,
                         const ReplaceOptions& options = {});

}  // namespace ferrowick::text
