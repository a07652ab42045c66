/*
 * Checks two routines that cut a text in place, by the offset they return and by the bytes they
 * leave behind. Table rows go through check_cut, which takes the routine as a function pointer, so
 * both routines meet the same checks. The remaining tests chain calls by hand, pass null, and run
 * the plain table through the quote-aware routine.
 */
#include <cstddef>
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

// One cut: where the remainder starts (-1 for a null result), and the buffer
// afterwards.
struct CutCase {
  std::string_view text;
  char delim;
  std::ptrdiff_t rest;
  std::string_view after;
};

// Cuts two separate copies of the text, because the first call may already have overwritten a
// delimiter in its own.
void check_cut(char *(*cut)(char *, char), const CutCase &c) {
  SCOPED_TRACE("text \"" + escaped(c.text) + "\", delimiter " +
               escaped(std::string_view(&c.delim, 1)));
  // The tables leave out the terminating NUL, but text() includes it, so it is added here: "a\0b"
  // becomes four bytes.
  const std::string after = std::string(c.after) + '\0';
  TextBuffer buf(c.text);
  EXPECT_EQ(buf.offset(cut(buf.data(), c.delim)), c.rest);
  EXPECT_EQ(escaped(buf.text()), escaped(after));
  EXPECT_TRUE(buf.fill_intact());

  // TextBuffer appends a NUL itself; here it has to be part of the bytes passed in.
  GuardedBuffer guarded(std::string(c.text) + '\0');
  EXPECT_EQ(guarded.offset(cut(guarded.data(), c.delim)), c.rest);
  EXPECT_EQ(escaped(guarded.bytes()), escaped(after));
}

// The sv suffix keeps bytes after an embedded NUL, which a plain C string would lose. A delimiter
// at the end gives an empty remainder, not null: "ab," yields 3, the offset of the terminator.
const CutCase kSplitAt[] = {
    {""sv, ',', -1, ""sv},
    {"abc"sv, ',', -1, "abc"sv},
    {"a,b"sv, ',', 2, "a\0b"sv},
    {",ab"sv, ',', 1, "\0ab"sv},
    {"ab,"sv, ',', 3, "ab\0"sv},
    {"a,b,c"sv, ',', 2, "a\0b,c"sv},
    {",,"sv, ',', 1, "\0,"sv},
    {"  a = b"sv, '=', 5, "  a \0 b"sv},
    {" a b"sv, ' ', 1, "\0a b"sv},
    {"a\tb"sv, '\t', 2, "a\0b"sv},
    {"abc"sv, '\0', -1, "abc"sv},
    {""sv, '\0', -1, ""sv},
    {"a\"b,c\""sv, ',', 4, "a\"b\0c\""sv},
    {"\x80\xfe\xff\x81"sv, '\xff', 3, "\x80\xfe\0\x81"sv},
    {"\x7f\x80"sv, '\x80', 2, "\x7f\0"sv},
};

TEST(SplitAt, CutsAtTheFirstDelimiter) {
  for (const CutCase &c : kSplitAt) check_cut(split_at, c);
}

const CutCase kSplitAtUnquoted[] = {
    {""sv, ',', -1, ""sv},
    {"abc"sv, ',', -1, "abc"sv},
    {"a,b"sv, ',', 2, "a\0b"sv},
    {",ab"sv, ',', 1, "\0ab"sv},
    {"ab,"sv, ',', 3, "ab\0"sv},
    {"abc"sv, '\0', -1, "abc"sv},
    {"\"a\"b"sv, '\0', -1, "\"a\"b"sv},
    // Delimiters inside quotes are passed over; the quotes stay.
    {"\"a,b\""sv, ',', -1, "\"a,b\""sv},
    {"\"a,b\",c"sv, ',', 6, "\"a,b\"\0c"sv},
    {"x\"a,b\"y,z"sv, ',', 8, "x\"a,b\"y\0z"sv},
    {"\"\",a"sv, ',', 3, "\"\"\0a"sv},
    // Two quotes in a row close one section and open the next.
    {"\"a\"\",b\",c"sv, ',', 8, "\"a\"\",b\"\0c"sv},
    {"\"a\"\",b"sv, ',', -1, "\"a\"\",b"sv},
    // A quote that is never closed.
    {"a,\"b"sv, ',', 2, "a\0\"b"sv},
    {"\"a,b"sv, ',', -1, "\"a,b"sv},
    {"a\"b,c"sv, ',', -1, "a\"b,c"sv},
    {"\""sv, ',', -1, "\""sv},
    // With the quote as delimiter, quoting plays no part.
    {"a\"b\"c"sv, '"', 2, "a\0b\"c"sv},
    {"\"a"sv, '"', 1, "\0a"sv},
    {" \"a b\" c"sv, ' ', 1, "\0\"a b\" c"sv},
    {"\"\xff\",\xff"sv, '\xff', 5, "\"\xff\",\0"sv},
};

TEST(SplitAtUnquoted, CutsAtTheFirstDelimiterOutsideQuotes) {
  for (const CutCase &c : kSplitAtUnquoted) check_cut(split_at_unquoted, c);
}

TEST(SplitAtUnquoted, WalksQuotedWordsKeepingTheQuotes) {
  TextBuffer buf("say \"a b\" now");
  char *head = buf.data();
  char *rest = split_at_unquoted(head, ' ');
  EXPECT_STREQ(head, "say");
  // The remainder of one cut is the text of the next; null ends the walk.
  head = rest;
  rest = split_at_unquoted(head, ' ');
  EXPECT_STREQ(head, "\"a b\"");
  EXPECT_STREQ(rest, "now");
  EXPECT_EQ(split_at_unquoted(rest, ' '), nullptr);
}

TEST(Split, NullTextGivesNull) {
  EXPECT_EQ(split_at(nullptr, ','), nullptr);
  EXPECT_EQ(split_at_unquoted(nullptr, ','), nullptr);
}

// Without a double quote in the text, the quote-aware cut is the plain cut.
TEST(Split, UnquotedEqualsPlainWithoutQuotes) {
  for (const CutCase &c : kSplitAt) {
    // Rows with a quote can differ: in a"b,c" the plain cut gives 4, while the quote-aware one
    // passes over the comma.
    if (c.text.find('"') != std::string_view::npos || c.delim == '"') continue;
    check_cut(split_at_unquoted, c);
  }
}

}  // namespace
