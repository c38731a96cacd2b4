// The UTF-8 form of a regex subject and its map back to Text offsets, with
// each set of block copies (plain words, SSE2, AVX2), against a slow
// reference that converts one character at a time: runs of ASCII and of
// Chinese characters of every length around the block sizes (8, 16, 32
// bytes; groups of eight characters), followed by each kind of character the
// fast paths hand on (two UTF-8 bytes, a trail byte below 0x80, four bytes, a
// lone 0x80, bytes that form no character, a lead at the very end).
#include "regex/internal/subject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "regex/regex.h"
#include "regex/utf8_form.h"
#include "text/codecs.h"
#include "text/text.h"

namespace ferrowick::regex::internal {

const char* Name(BlockSet set) {
  switch (set) {
    case BlockSet::kWords:
      return "Words";
    case BlockSet::kSse2:
      return "Sse2";
    case BlockSet::kAvx2:
      return "Avx2";
  }
  return "Unknown";
}

// How a failing test names its set.
void PrintTo(BlockSet set, std::ostream* out) { *out << Name(set); }

namespace {

using text::Text;

// One character as the converter steps: a four-byte character, else what
// the Text stepping rule takes.
std::size_t ReferenceLength(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (byte(i) >= 0x81 && i + 3 < text.size() && byte(i + 1) >= 0x30 && byte(i + 1) <= 0x39 &&
      byte(i + 2) >= 0x81 && byte(i + 2) <= 0xFE && byte(i + 3) >= 0x30 && byte(i + 3) <= 0x39) {
    return 4;
  }
  return text::CharLength(text, i);
}

struct Reference {
  std::string utf8;
  std::vector<std::pair<std::size_t, std::size_t>> starts;  // (UTF-8, Text) of each piece
};

// Converts each character on its own through ICU (once for each distinct
// character: the texts below repeat a few).
Reference Convert(std::string_view text) {
  static std::map<std::string, std::string, std::less<>> known;
  Reference reference;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = ReferenceLength(text, i);
    const std::string_view character = text.substr(i, length);
    auto it = known.find(character);
    if (it == known.end()) {
      it = known.emplace(std::string(character), text::TextToUtf8(character)).first;
    }
    reference.starts.push_back({reference.utf8.size(), i});
    reference.utf8 += it->second;
    i += length;
  }
  reference.starts.push_back({reference.utf8.size(), text.size()});
  return reference;
}

// The conversion with the block copies of `set`, or the default when none.
Utf8Subject ConvertWith(const Text& subject, std::optional<BlockSet> set) {
  return set ? Utf8Subject(subject, *set) : Utf8Subject(subject);
}

void ExpectSameAsReference(const Text& subject, std::optional<BlockSet> set) {
  const Reference want = Convert(subject);
  const Utf8Subject converted = ConvertWith(subject, set);
  ASSERT_EQ(converted.utf8(), want.utf8);
  std::size_t hint = 0;
  for (const auto& [utf8, text] : want.starts) {
    ASSERT_EQ(converted.offsets().TextOffset(utf8, &hint), text) << "UTF-8 offset " << utf8;
    ASSERT_EQ(converted.offsets().TextOffset(utf8), text) << "UTF-8 offset " << utf8;
  }
  // Far jumps of a shared hint, backwards and forwards, land the same.
  hint = 0;
  for (std::size_t k = want.starts.size(); k-- > 0;) {
    const std::size_t mirrored = (k * 7919) % want.starts.size();
    ASSERT_EQ(converted.offsets().TextOffset(want.starts[k].first, &hint), want.starts[k].second);
    ASSERT_EQ(converted.offsets().TextOffset(want.starts[mirrored].first, &hint),
              want.starts[mirrored].second);
  }
}

Text Ascii(std::size_t length) {
  Text out;
  for (std::size_t k = 0; k < length; ++k) out += static_cast<char>('!' + k % 94);
  return out;
}

Text Chinese(std::size_t characters) {
  static const Text kRun = text::Utf8ToText("中文标题新闻资讯第篇一二三四五六七八九十百千万亿");
  Text out;
  for (std::size_t k = 0; k < characters; ++k) out += kRun.substr(2 * (k % (kRun.size() / 2)), 2);
  return out;
}

// Each conversion test runs with the block copies the processor would pick
// and with each set forced in turn: the words every processor runs, SSE2 and
// AVX2 on x86-64 (skipped where the build or the processor lacks them).
class Utf8SubjectBlocks : public testing::TestWithParam<std::optional<BlockSet>> {
 protected:
  void SetUp() override {
    if (GetParam() && !BlockSetAvailable(*GetParam())) {
      GTEST_SKIP() << "these block copies do not run in this build or on this processor";
    }
  }
};

std::string BlockSetName(const testing::TestParamInfo<std::optional<BlockSet>>& info) {
  return info.param ? Name(*info.param) : "Default";
}

INSTANTIATE_TEST_SUITE_P(EverySet, Utf8SubjectBlocks,
                         testing::Values(std::nullopt, BlockSet::kWords, BlockSet::kSse2,
                                         BlockSet::kAvx2),
                         BlockSetName);

TEST(Utf8Subject, TheDefaultIsTheBestAvailableSet) {
  EXPECT_TRUE(BlockSetAvailable(BlockSet::kWords));
  EXPECT_TRUE(BlockSetAvailable(BestBlockSet()));
  if (BlockSetAvailable(BlockSet::kAvx2)) {
    EXPECT_EQ(BestBlockSet(), BlockSet::kAvx2);
  }
}

TEST_P(Utf8SubjectBlocks, RunsAroundEveryBlockSizeThenEachSlowerCharacter) {
  const std::vector<std::pair<std::string, Text>> tails = {
      {"none", ""},
      {"two UTF-8 bytes", "\xA8\xA6"},     // é
      {"trail below 0x80", "\x81\x40"},    // 丂
      {"four bytes", "\x81\x30\x81\x30"},  // U+0080
      {"emoji", "\x94\x39\xDA\x33"},       // U+1F600
      {"lone 0x80", "\x80"},
      {"no character", "\xFF\x81\x20"},
      {"half a four-byte character", "\x81\x30\x81"},
  };
  for (std::size_t prefix : {0, 3}) {
    for (std::size_t ascii : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65}) {
      for (std::size_t chinese : {0, 1, 7, 8, 9, 15, 16, 17, 24, 25}) {
        for (const auto& [name, tail] : tails) {
          SCOPED_TRACE(std::to_string(prefix) + " / " + std::to_string(ascii) + " ASCII / " +
                       std::to_string(chinese) + " Chinese / " + name);
          const Text run = Ascii(ascii) + Chinese(chinese) + tail;
          ExpectSameAsReference(Ascii(prefix) + run + run + Chinese(chinese) + Ascii(ascii),
                                GetParam());
          // The subject may also end right after the tail, or inside it.
          ExpectSameAsReference(Ascii(prefix) + run, GetParam());
          ExpectSameAsReference(Ascii(prefix) + Chinese(chinese) + tail.substr(0, 1), GetParam());
        }
      }
    }
  }
}

TEST_P(Utf8SubjectBlocks, LongMixedTextsAndManyAnchors) {
  // Pieces of random kinds and lengths, far more anchors than a page of
  // markup, so the anchor store grows many times.
  std::mt19937 rng(4242);
  const std::vector<Text> odd = {"\xA8\xA6", "\x81\x40", "\x81\x30\x81\x30", "\x80", "\xFF", "\n"};
  Text text;
  while (text.size() < 300'000) {
    switch (rng() % 3) {
      case 0:
        text += Ascii(rng() % 40);
        break;
      case 1:
        text += Chinese(rng() % 40);
        break;
      default:
        text += odd[rng() % odd.size()];
    }
  }
  ExpectSameAsReference(text, GetParam());
  Text alternating;
  for (int k = 0; k < 5000; ++k) alternating.append(1, 'a').append(Chinese(1));
  ExpectSameAsReference(alternating, GetParam());
  ExpectSameAsReference("", GetParam());
}

TEST(Utf8Form, TheUtf8OfTheSubjectConversion) {
  for (const Text& text : {Text(), Ascii(40) + Chinese(30) + "\xA8\xA6\x80\xFF" + Ascii(3),
                           Chinese(100) + "\x94\x39\xDA\x33"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Utf8Form(text).utf8(), Convert(text).utf8);
    EXPECT_EQ(Utf8Form(text).utf8(), Utf8Subject(text).utf8());
  }
}

// Positions read in any order, and the replacement, agree with the subject
// whatever order the lookups come in.
TEST(Utf8Subject, MatchPositionsInAnyOrder) {
  Text page;
  std::vector<std::size_t> at;
  for (int id = 0; id < 3000; ++id) {
    page += "<li>" + Chinese(static_cast<std::size_t>(id % 37)) + "<a href=\"/a/";
    at.push_back(page.size());
    page += std::to_string(id) + ".html\">" + Ascii(static_cast<std::size_t>(id % 41)) + "</a>\n";
  }
  Regex regex;
  ASSERT_TRUE(regex.Search("<a href=\"/a/(\\d+)\\.html\"", page));
  ASSERT_EQ(regex.MatchCount(), 3000);
  std::vector<int> order(3000);
  for (int n = 0; n < 3000; ++n) order[static_cast<std::size_t>(n)] = n % 2 ? 3000 - n : n + 1;
  for (int n : order) {
    int position = -1;
    ASSERT_EQ(regex.SubMatchText(n, 1, &position), std::to_string(n - 1));
    ASSERT_EQ(static_cast<std::size_t>(position), at[static_cast<std::size_t>(n - 1)]);
  }
  Text want = page;
  for (std::size_t k = at.size(); k-- > 0;) {
    const std::size_t digits = std::to_string(k).size();
    Text marked = std::to_string(k);
    marked.insert(marked.begin(), '#');
    marked.push_back('#');
    want.replace(at[k], digits, marked);
  }
  EXPECT_EQ(regex.ReplaceMatches("<a href=\"/a/#$1#.html\""), want);
}

}  // namespace
}  // namespace ferrowick::regex::internal
