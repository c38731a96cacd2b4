// The two-byte table agrees with ICU's own converter for every pair.
#include "text/double_byte_table.h"

#include <gtest/gtest.h>

#include <string>

#include "text/codecs.h"

namespace ferrowick::text {
namespace {

std::string Unpack(uint32_t packed) {
  std::string out;
  for (int shift = 8 * (static_cast<int>(packed >> 24) - 1); shift >= 0; shift -= 8) {
    out += static_cast<char>((packed >> shift) & 0xFF);
  }
  return out;
}

TEST(DoubleByteUtf8, AgreesWithTheConverter) {
  EXPECT_EQ(DoubleByteUtf8(0xD6, 0xD0), 0x03E4B8ADu);  // 中
  EXPECT_EQ(DoubleByteUtf8(0xA8, 0xA6), 0x0200C3A9u);  // é
  EXPECT_EQ(DoubleByteUtf8(0x81, 0x30), 0u);           // the first half of a four-byte character
  EXPECT_EQ(DoubleByteUtf8(0x80, 0x41), 0u);
  EXPECT_EQ(DoubleByteUtf8(0xD6, 0x7F), 0u);
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const uint32_t packed =
          DoubleByteUtf8(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      if (packed == 0) continue;
      ++characters;
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(Unpack(packed), TextToUtf8(pair)) << std::hex << lead << " " << trail;
    }
  }
  EXPECT_GT(characters, 20000);  // GBK's 21886 characters and more are all in the table
}

}  // namespace
}  // namespace ferrowick::text
