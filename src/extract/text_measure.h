// Counting what a run of UTF-8 text holds: its visible characters, how many
// of them are CJK ideographs, and its sentence punctuation (commas and the
// Chinese marks ，。；！？、), the evidence of running prose.
#pragma once

#include <string_view>

namespace ferrowick::extract {

struct TextMeasure {
  int chars = 0;  // characters other than white space
  int cjk = 0;    // of them, CJK ideographs
  int punct = 0;  // ',' and the Chinese sentence marks
  int stops = 0;  // '.', '!', '?' before a space or the end, and 。！？

  // The weight of the text as prose: a CJK ideograph carries about as much
  // as two Latin letters, so Chinese and English paragraphs of the same
  // content weigh alike.
  int Weight() const { return chars + cjk; }
  TextMeasure& operator+=(const TextMeasure& other) {
    chars += other.chars;
    cjk += other.cjk;
    punct += other.punct;
    stops += other.stops;
    return *this;
  }
};

TextMeasure Measure(std::string_view utf8);

// The code point at `pos` and the bytes it takes (1 for a stray byte).
char32_t DecodeAt(std::string_view utf8, std::size_t pos, std::size_t& length);

bool IsCjk(char32_t c);

}  // namespace ferrowick::extract
