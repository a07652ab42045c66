/*
 * Checks count_char() against counts known in advance: short texts from a table, a text of every
 * byte value but NUL, a null pointer, and a text with more matches than an int holds. Each table
 * text is scanned twice, among fill bytes and then right before an inaccessible page, so that an
 * overrun can show as a wrong count or a fault. No test depends on another.
 */
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <textscan/textscan.h>

#include "guarded_buffer.h"
#include "text_buffer.h"

namespace {

using namespace std::literals;
using textscan_test::escaped;
using textscan_test::GuardedBuffer;
using textscan_test::TextBuffer;

struct CountCase {
  std::string_view text;
  char c;
  int count;
};

// Counting '\0' gives 0, since the NUL ends the text and is not part of it. The last two rows hold
// bytes above 0x7f, which are negative where char is signed.
const CountCase kCounts[] = {
    {""sv, 'a', 0},
    {""sv, '\0', 0},
    {"abc"sv, '\0', 0},
    {"abc"sv, 'x', 0},
    {"a,b,,c,"sv, ',', 4},
    {",,,,"sv, ',', 4},
    {"  a  "sv, ' ', 4},
    {"A a"sv, 'a', 1},
    {"\xff\x7f\xff\x80"sv, '\xff', 2},
    {"\xff\x7f\xff\x80"sv, '\x80', 1},
};

TEST(CountChar, CountsUpToTheNul) {
  for (const CountCase &c : kCounts) {
    SCOPED_TRACE("text \"" + escaped(c.text) + "\", char " + escaped(std::string_view(&c.c, 1)));
    // Fill bytes equal to the counted character would be counted by a scan
    // that runs past the NUL.
    TextBuffer buf(c.text, c.c);
    EXPECT_EQ(count_char(buf.data(), c.c), c.count);
    // Counting must leave the text and its NUL unchanged.
    EXPECT_EQ(buf.text(), std::string(c.text) + '\0');
    GuardedBuffer guarded(std::string(c.text) + '\0');
    EXPECT_EQ(count_char(guarded.data(), c.c), c.count);
  }
}

// Every byte value b from 1 to 255 stands b % 7 times in one text.
TEST(CountChar, CountsEveryByteValue) {
  std::string text;
  // Byte 7 stands 0 times and byte 13 six times, so absent bytes are covered too.
  for (int b = 1; b < 256; ++b) text.append(static_cast<std::size_t>(b % 7), static_cast<char>(b));
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(count_char(text.c_str(), static_cast<char>(b)), b % 7) << "byte " << b;
  }
}

TEST(CountChar, NullTextCountsZero) { EXPECT_EQ(count_char(nullptr, 'a'), 0); }

TEST(CountChar, SaturatesAtIntMax) {
  // A 32-bit build cannot even declare an object that large.
#if PTRDIFF_MAX - 3 < INT_MAX
  GTEST_SKIP() << "needs a text longer than INT_MAX, more than this build can address";
#else
  const std::size_t n = std::size_t{INT_MAX} + 2;
  // A failed allocation gives null here instead of throwing, so the test can skip.
  std::unique_ptr<char[]> text(new (std::nothrow) char[n + 1]);
  if (!text) GTEST_SKIP() << "cannot allocate " << n + 1 << " bytes";
  std::memset(text.get(), 'a', n);
  text[n] = '\0';
  EXPECT_EQ(count_char(text.get(), 'a'), INT_MAX);
  // INT_MAX + 2 matches less two is exactly INT_MAX, the largest count that needs no clamping.
  text[2] = 'b';
  text[3] = 'b';
  EXPECT_EQ(count_char(text.get(), 'a'), INT_MAX);
  // One match fewer must give INT_MAX - 1, so the limit does not set in early.
  text[4] = 'b';
  EXPECT_EQ(count_char(text.get(), 'a'), INT_MAX - 1);
#endif
}

}  // namespace
