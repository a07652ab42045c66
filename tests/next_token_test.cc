/*
 * Checks how next_token cuts a mutable text in place: it skips leading spaces, writes a NUL over
 * the next delimiter and moves the caller's cursor just past it. A table of texts is walked to the
 * end through walk(), once in a TextBuffer and once in a GuardedBuffer, comparing the tokens, the
 * final cursor and the bytes left behind. Single tests pin down the cursor on null, empty and
 * all-space input. A call changes both buffer and cursor, so the order of calls matters.
 */
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <textscan/textscan.h>

#include "guarded_buffer.h"
#include "text_buffer.h"

namespace {

using namespace std::literals;
using textscan_test::escaped;
using textscan_test::GuardedBuffer;
using textscan_test::TextBuffer;

TEST(NextToken, CutsTheSampleAtTheParenthesis) {
  TextBuffer buf("20 ( $8 )");
  char *cursor = buf.data();
  char *token = next_token(&cursor, '(');
  EXPECT_EQ(buf.offset(token), 0);
  EXPECT_STREQ(token, "20 ");
  EXPECT_EQ(buf.offset(cursor), 4);
  EXPECT_STREQ(cursor, " $8 )");
  // The '(' at offset 3 became a NUL and the cursor went to 4. The sv suffix keeps the bytes
  // behind that NUL in the comparison.
  EXPECT_EQ(buf.text(), "20 \0 $8 )\0"sv);
}

// Walks a text to its end: the tokens in order, then the buffer as the walk
// leaves it.
struct WalkCase {
  std::string_view text;
  char delim;
  std::vector<std::string_view> tokens;
  // Without the terminating NUL, which the test appends.
  std::string_view after;
};

// A delimiter at the very end gives no empty token after it: "a," yields one token, ",,," three.
// With NUL as the delimiter nothing is cut.
const WalkCase kWalks[] = {
    {""sv, ',', {}, ""sv},
    {"   "sv, ',', {}, "   "sv},
    {"a,b,c"sv, ',', {"a", "b", "c"}, "a\0b\0c"sv},
    {"abc"sv, ',', {"abc"}, "abc"sv},
    {"  abc  "sv, ',', {"abc  "}, "  abc  "sv},
    {"a , b"sv, ',', {"a ", "b"}, "a \0 b"sv},
    {",a"sv, ',', {"", "a"}, "\0a"sv},
    {"a,"sv, ',', {"a"}, "a\0"sv},
    {"a,,b"sv, ',', {"a", "", "b"}, "a\0\0b"sv},
    {",,,"sv, ',', {"", "", ""}, "\0\0\0"sv},
    {" , ,"sv, ',', {"", ""}, " \0 \0"sv},
    {"  ls -l   /tmp "sv, ' ', {"ls", "-l", "/tmp"}, "  ls\0-l\0  /tmp\0"sv},
    {"\ta\tb"sv, ' ', {"\ta\tb"}, "\ta\tb"sv},
    {"\ta\tb"sv, '\t', {"", "a", "b"}, "\0a\0b"sv},
    {" x y "sv, '\0', {"x y "}, " x y "sv},
    {"\x80\xff,\xfe"sv, ',', {"\x80\xff", "\xfe"}, "\x80\xff\0\xfe"sv},
    {"a\xff\x62\xff"sv, '\xff', {"a", "b"}, "a\0b\0"sv},
};

// The tokens of a walk to the end of the text at `text`, and the cursor's
// final offset, checked to stay there on one more call.
struct Walk {
  std::vector<std::string> tokens;
  std::ptrdiff_t end;
};

Walk walk(char *text, std::size_t size, char delim) {
  Walk w;
  char *cursor = text;
  // An empty token is a non-null pointer to a NUL, so it does not end the loop.
  while (char *token = next_token(&cursor, delim)) {
    // Each token uses up at least one byte, so a text of n bytes has at most n tokens.
    if (w.tokens.size() > size) break;  // a runaway walk
    w.tokens.emplace_back(token);
  }
  w.end = cursor - text;
  EXPECT_EQ(next_token(&cursor, delim), nullptr);
  EXPECT_EQ(cursor - text, w.end);
  return w;
}

TEST(NextToken, WalksTextToItsEnd) {
  for (const WalkCase &c : kWalks) {
    SCOPED_TRACE("text \"" + escaped(c.text) + "\", delimiter " +
                 escaped(std::string_view(&c.delim, 1)));
    const std::vector<std::string> tokens(c.tokens.begin(), c.tokens.end());
    const auto size = static_cast<std::ptrdiff_t>(c.text.size());
    const std::string after = std::string(c.after) + '\0';

    TextBuffer buf(c.text);
    Walk w = walk(buf.data(), c.text.size(), c.delim);
    EXPECT_EQ(w.tokens, tokens);
    EXPECT_EQ(w.end, size);  // the cursor rests on the terminating NUL
    EXPECT_EQ(escaped(buf.text()), escaped(after));
    EXPECT_TRUE(buf.fill_intact());

    // A fresh copy, since the first walk has cut its buffer; the terminator is passed explicitly
    // here.
    GuardedBuffer guarded(std::string(c.text) + '\0');
    w = walk(guarded.data(), c.text.size(), c.delim);
    EXPECT_EQ(w.tokens, tokens);
    EXPECT_EQ(w.end, size);
    EXPECT_EQ(escaped(guarded.bytes()), escaped(after));
  }
}

TEST(NextToken, NullCursorGivesNullAndStaysNull) {
  char *cursor = nullptr;
  EXPECT_EQ(next_token(&cursor, ','), nullptr);
  EXPECT_EQ(cursor, nullptr);
}

TEST(NextToken, EmptyTextLeavesTheCursorInPlace) {
  TextBuffer buf("");
  char *cursor = buf.data();
  EXPECT_EQ(next_token(&cursor, ','), nullptr);
  EXPECT_EQ(cursor, buf.data());
}

TEST(NextToken, SpacesOnlyMoveTheCursorOntoTheNul) {
  TextBuffer buf("   ");
  char *cursor = buf.data();
  EXPECT_EQ(next_token(&cursor, ','), nullptr);
  // Null is returned, yet the skipped spaces stay consumed.
  EXPECT_EQ(buf.offset(cursor), 3);
  EXPECT_EQ(buf.text(), "   \0"sv);
}

TEST(NextToken, RemainderKeepsItsLeadingSpacesUntilTheNextCall) {
  TextBuffer buf("k=  v");
  char *cursor = buf.data();
  EXPECT_STREQ(next_token(&cursor, '='), "k");
  EXPECT_STREQ(cursor, "  v");
  EXPECT_STREQ(next_token(&cursor, '='), "v");
}

}  // namespace
