#include "text/wipe.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace ferrowick::text {
namespace {

// True when the `size` bytes at `bytes` are all zero.
bool AllZero(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != '\0') return false;
  }
  return true;
}

TEST(WipeAndClear, ZeroesTheWholeBufferAndKeepsIt) {
  for (const std::string& secret :
       {std::string("pw"), std::string("Secret-7f3a&x"), std::string(1000, 'k')}) {
    SCOPED_TRACE(secret.size());
    std::string text = secret;
    text.reserve(text.size() + 40);   // bytes past the end are wiped too
    text.append(20, 'x').resize(secret.size());  // leaves "x" bytes past the end
    const char* buffer = text.data();
    const std::size_t capacity = text.capacity();

    WipeAndClear(text);

    EXPECT_TRUE(text.empty());
    ASSERT_EQ(text.data(), buffer);  // the same buffer, still the text's own
    EXPECT_EQ(text.capacity(), capacity);
    EXPECT_TRUE(AllZero(buffer, capacity));
  }
}

TEST(WipeAndClear, ShortTextsInsideTheObject) {
  std::string text = "abc";  // held in the object itself, no heap buffer
  const char* buffer = text.data();
  const std::size_t capacity = text.capacity();
  WipeAndClear(text);
  EXPECT_TRUE(text.empty());
  ASSERT_EQ(text.data(), buffer);
  EXPECT_TRUE(AllZero(buffer, capacity));
}

TEST(ScopedWipe, WipesEveryNamedTextWhenTheScopeEnds) {
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws);
    std::string password = "Pa55 word, long enough for the heap";
    std::string body = "user=admin&pw=Pa55+word";
    const char* password_buffer = password.data();
    const char* body_buffer = body.data();
    const std::size_t password_capacity = password.capacity();
    const std::size_t body_capacity = body.capacity();
    try {
      const ScopedWipe wipe{&password, &body};
      EXPECT_EQ(password.front(), 'P');  // nothing wiped before the end
      if (throws) throw std::runtime_error("left early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(password.empty());
    EXPECT_TRUE(body.empty());
    ASSERT_EQ(password.data(), password_buffer);
    ASSERT_EQ(body.data(), body_buffer);
    EXPECT_TRUE(AllZero(password_buffer, password_capacity));
    EXPECT_TRUE(AllZero(body_buffer, body_capacity));
  }
}

}  // namespace
}  // namespace ferrowick::text
