#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <textscan/textscan.h>

#include "text_buffer.h"

namespace {

using namespace std::literals;
using textscan_test::escaped;
using textscan_test::TextBuffer;

TEST(NextToken, CutsTheSampleAtTheParenthesis) {
  TextBuffer buf("20 ( $8 )");
  char *cursor = buf.data();
  char *token = next_token(&cursor, '(');
  EXPECT_EQ(buf.offset(token), 0);
  EXPECT_STREQ(token, "20 ");
  EXPECT_EQ(buf.offset(cursor), 4);
  EXPECT_STREQ(cursor, " $8 )");
  EXPECT_EQ(buf.text(), "20 \0 $8 )\0"sv);
}

// Walks a text to its end: the tokens in order, then the buffer as the walk
// leaves it.
struct WalkCase {
  std::string_view text;
  char delim;
  std::vector<std::string_view> tokens;
  std::string_view after;
};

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

TEST(NextToken, WalksTextToItsEnd) {
  for (const WalkCase &c : kWalks) {
    SCOPED_TRACE("text \"" + escaped(c.text) + "\", delimiter " +
                 escaped(std::string_view(&c.delim, 1)));
    TextBuffer buf(c.text);
    char *cursor = buf.data();
    std::vector<std::string> tokens;
    while (char *token = next_token(&cursor, c.delim)) {
      ASSERT_LT(tokens.size(), c.text.size() + 1) << "the walk does not end";
      tokens.emplace_back(token);
    }
    EXPECT_EQ(tokens, std::vector<std::string>(c.tokens.begin(), c.tokens.end()));
    // The cursor rests on the terminating NUL, and stays there.
    EXPECT_EQ(buf.offset(cursor), static_cast<std::ptrdiff_t>(c.text.size()));
    EXPECT_EQ(next_token(&cursor, c.delim), nullptr);
    EXPECT_EQ(buf.offset(cursor), static_cast<std::ptrdiff_t>(c.text.size()));
    EXPECT_EQ(escaped(buf.text()), escaped(std::string(c.after) + '\0'));
    EXPECT_TRUE(buf.fill_intact());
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
