// The bulk routines and the decoders that return their end, case by case:
// what each stores, where it leaves the cursor, and the buffer afterwards,
// in a fill-guarded buffer and against inaccessible pages on either side.
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <textscan/textscan.h>

#include "decode_check.h"
#include "guarded_buffer.h"
#include "text_buffer.h"

namespace {

using namespace std::literals;
using textscan_test::escaped;
using textscan_test::Guard;
using textscan_test::GuardedBuffer;
using textscan_test::TextBuffer;

// Room for `max` pointers and a few behind them, all holding an address that
// no piece can have; what a routine stored, as offsets from `base`, up to
// the first slot it left alone.
class Slots {
 public:
  explicit Slots(int max) : slots_(static_cast<std::size_t>(max > 0 ? max : 0) + 4, &unset_) {}
  Slots(const Slots &) = delete;
  Slots &operator=(const Slots &) = delete;
  char **data() { return slots_.data(); }
  std::vector<std::ptrdiff_t> stored(const char *base) const {
    std::vector<std::ptrdiff_t> at;
    for (char *p : slots_) {
      if (p == &unset_) break;
      at.push_back(p - base);
    }
    return at;
  }
  // No slot written behind the first one left alone.
  bool unwritten_from(std::size_t n) const {
    for (std::size_t i = n; i < slots_.size(); ++i) {
      if (slots_[i] != &unset_) return false;
    }
    return true;
  }

 private:
  char unset_ = 0;
  std::vector<char *> slots_;
};

std::string trace(std::string_view text, char delim, int max) {
  return "text \"" + escaped(text) + "\", delimiter " + escaped(std::string_view(&delim, 1)) +
         ", max " + std::to_string(max);
}

// --- split_all() and split_all_unquoted() ------------------------------------

// The pieces stored, as offsets into the text, and the buffer afterwards.
struct SplitCase {
  std::string_view text;
  char delim;
  int max;
  std::vector<std::ptrdiff_t> pieces;
  std::string_view after;
};

using SplitAll = int (*)(char *, char, char **, int);

// The split of the text at `text`: the pieces, and no slot behind them.
void check_split_at(SplitAll split, const SplitCase &c, char *text) {
  Slots pieces(c.max);
  const int n = split(text, c.delim, pieces.data(), c.max);
  EXPECT_EQ(n, static_cast<int>(c.pieces.size()));
  EXPECT_EQ(pieces.stored(text), c.pieces);
  EXPECT_TRUE(pieces.unwritten_from(c.pieces.size()));
}

void check_split(SplitAll split, const SplitCase &c) {
  SCOPED_TRACE(trace(c.text, c.delim, c.max));
  const std::string after = std::string(c.after) + '\0';
  // Fill bytes that a runaway scan would cut at: the delimiter, or a quote.
  TextBuffer buf(c.text, c.delim == '\0' ? '"' : c.delim, 63);
  check_split_at(split, c, buf.data());
  EXPECT_EQ(escaped(buf.text()), escaped(after));
  EXPECT_TRUE(buf.fill_intact());

  for (Guard guard : {Guard::kBehind, Guard::kInFront}) {
    GuardedBuffer guarded(std::string(c.text) + '\0', guard);
    check_split_at(split, c, guarded.data());
    EXPECT_EQ(escaped(guarded.bytes()), escaped(after));
  }
}

const SplitCase kSplitAll[] = {
    {""sv, ',', 8, {0}, ""sv},
    {""sv, ',', 1, {0}, ""sv},
    {"abc"sv, ',', 8, {0}, "abc"sv},
    {"a,,b c,"sv, ',', 8, {0, 2, 3, 7}, "a\0\0b c\0"sv},
    {",a"sv, ',', 8, {0, 1}, "\0a"sv},
    {"a,"sv, ',', 8, {0, 2}, "a\0"sv},
    {",,"sv, ',', 8, {0, 1, 2}, "\0\0"sv},
    // Where max is reached the last piece holds the rest, uncut.
    {"a,b,c"sv, ',', 1, {0}, "a,b,c"sv},
    {"a,b,c"sv, ',', 2, {0, 2}, "a\0b,c"sv},
    {"a,b,c"sv, ',', 3, {0, 2, 4}, "a\0b\0c"sv},
    {"a,b,c"sv, ',', 4, {0, 2, 4}, "a\0b\0c"sv},
    {",,,,"sv, ',', 3, {0, 1, 2}, "\0\0,,"sv},
    {"a,b,"sv, ',', 2, {0, 2}, "a\0b,"sv},
    {"a,b,"sv, ',', 3, {0, 2, 4}, "a\0b\0"sv},
    // '\0' never cuts: the one piece is the whole text.
    {"abc"sv, '\0', 8, {0}, "abc"sv},
    {""sv, '\0', 8, {0}, ""sv},
    // Quotes mean nothing here, and a quote may be the delimiter.
    {"a\"b,c\""sv, ',', 8, {0, 4}, "a\"b\0c\""sv},
    {"a\"b\"c"sv, '"', 8, {0, 2, 4}, "a\0b\0c"sv},
    {" a b "sv, ' ', 8, {0, 1, 3, 5}, "\0a\0b\0"sv},
    {"\x80\xff\x80\xff"sv, '\xff', 8, {0, 2, 4}, "\x80\0\x80\0"sv},
};

TEST(SplitAll, CutsAsRepeatedSplitAt) {
  for (const SplitCase &c : kSplitAll) check_split(split_all, c);
}

const SplitCase kSplitAllUnquoted[] = {
    {""sv, ',', 8, {0}, ""sv},
    {"x,\"a,b\",\"c,d"sv, ',', 8, {0, 2, 8}, "x\0\"a,b\"\0\"c,d"sv},
    {"\"a,b\""sv, ',', 8, {0}, "\"a,b\""sv},
    {"x\"a,b\"y,z"sv, ',', 8, {0, 8}, "x\"a,b\"y\0z"sv},
    {"\"\",a"sv, ',', 8, {0, 3}, "\"\"\0a"sv},
    {"a,,\"b,\",,"sv, ',', 8, {0, 2, 3, 8, 9}, "a\0\0\"b,\"\0\0"sv},
    // Two quotes in a row close one section and open the next.
    {"\"a\"\",b\",c"sv, ',', 8, {0, 8}, "\"a\"\",b\"\0c"sv},
    // From a quote that is never closed on, nothing is cut.
    {"a,\"b"sv, ',', 8, {0, 2}, "a\0\"b"sv},
    {"a,\"b,c,d"sv, ',', 8, {0, 2}, "a\0\"b,c,d"sv},
    {"\"a,b"sv, ',', 8, {0}, "\"a,b"sv},
    {"a\"b,c"sv, ',', 8, {0}, "a\"b,c"sv},
    {"\""sv, ',', 8, {0}, "\""sv},
    {",\""sv, ',', 8, {0, 1}, "\0\""sv},
    {"a,\"b\",\"c"sv, ',', 8, {0, 2, 6}, "a\0\"b\"\0\"c"sv},
    // Where max is reached the last piece holds the rest, uncut.
    {"\"a,b\",c,\"d\""sv, ',', 2, {0, 6}, "\"a,b\"\0c,\"d\""sv},
    {"\"a,b\",c,\"d\""sv, ',', 1, {0}, "\"a,b\",c,\"d\""sv},
    {"\"a,b\",c,\"d\""sv, ',', 3, {0, 6, 8}, "\"a,b\"\0c\0\"d\""sv},
    {"\"a\"b"sv, '\0', 8, {0}, "\"a\"b"sv},
    {" \"a b\" c"sv, ' ', 8, {0, 1, 7}, "\0\"a b\"\0c"sv},
    // With the quote as delimiter no section opens: split_all's cuts.
    {"a\"b,\"c"sv, '"', 8, {0, 2, 5}, "a\0b,\0c"sv},
    {"\"a\""sv, '"', 8, {0, 1, 3}, "\0a\0"sv},
    {"\"a\""sv, '"', 2, {0, 1}, "\0a\""sv},
    {"\"\xff\",\xff"sv, '\xff', 8, {0, 5}, "\"\xff\",\0"sv},
};

TEST(SplitAllUnquoted, CutsAsRepeatedSplitAtUnquoted) {
  for (const SplitCase &c : kSplitAllUnquoted) check_split(split_all_unquoted, c);
}

// With '"' as the delimiter, or without a quote in the text, the
// quote-aware cut is the plain one.
TEST(SplitAllUnquoted, CutsAsSplitAllWhereNoSectionOpens) {
  for (const SplitCase &c : kSplitAll) {
    if (c.text.find('"') != std::string_view::npos && c.delim != '"') continue;
    check_split(split_all_unquoted, c);
  }
}

// Nothing stored and nothing changed for a null text or no room.
TEST(SplitAll, NullTextOrNoRoomStoresNothing) {
  for (SplitAll split : {split_all, split_all_unquoted}) {
    Slots pieces(8);
    EXPECT_EQ(split(nullptr, ',', pieces.data(), 8), 0);
    EXPECT_TRUE(pieces.unwritten_from(0));
    for (int max : {0, -1, INT_MIN}) {
      SCOPED_TRACE("max " + std::to_string(max));
      TextBuffer buf("a,b");
      Slots none(max);
      EXPECT_EQ(split(buf.data(), ',', none.data(), max), 0);
      EXPECT_TRUE(none.unwritten_from(0));
      EXPECT_EQ(buf.text(), "a,b\0"sv);
    }
  }
}

// --- next_tokens() ---------------------------------------------------------

struct TokensCase {
  std::string_view text;
  char delim;
  int max;
  std::vector<std::ptrdiff_t> tokens;
  std::ptrdiff_t cursor;
  std::string_view after;
};

const TokensCase kNextTokens[] = {
    {"  ls -l  /tmp "sv, ' ', 4, {2, 5, 9}, 14, "  ls\0-l\0 /tmp\0"sv},
    // Fewer tokens than max: the cursor rests on the NUL, behind the
    // trailing spaces that the call finding no token skipped.
    {"a,b,  "sv, ',', 8, {0, 2}, 6, "a\0b\0  "sv},
    {"a,b"sv, ',', 8, {0, 2}, 3, "a\0b"sv},
    {""sv, ',', 8, {}, 0, ""sv},
    {"   "sv, ',', 8, {}, 3, "   "sv},
    // Max reached: the cursor stays right behind the last cut, on what
    // follows it, spaces included; no call that skips them is made.
    {"a,b,  "sv, ',', 2, {0, 2}, 4, "a\0b\0  "sv},
    {"a,  b"sv, ',', 1, {0}, 2, "a\0  b"sv},
    {"a b c"sv, ' ', 2, {0, 2}, 4, "a\0b\0c"sv},
    {"  a b"sv, ' ', 1, {2}, 4, "  a\0b"sv},
    {"a,b"sv, ',', 2, {0, 2}, 3, "a\0b"sv},
    {"a,b,"sv, ',', 2, {0, 2}, 4, "a\0b\0"sv},
    // Delimiters first, last and doubled give empty tokens...
    {",a"sv, ',', 8, {0, 1}, 2, "\0a"sv},
    {"a,"sv, ',', 8, {0}, 2, "a\0"sv},
    {",,,"sv, ',', 8, {0, 1, 2}, 3, "\0\0\0"sv},
    {",,,"sv, ',', 2, {0, 1}, 2, "\0\0,"sv},
    {" , ,"sv, ',', 8, {1, 3}, 4, " \0 \0"sv},
    {"a , b"sv, ',', 8, {0, 4}, 5, "a \0 b"sv},
    // ...but not with ' ', whose runs the skipping takes.
    {"a  b"sv, ' ', 8, {0, 3}, 4, "a\0 b"sv},
    {"  a   b  "sv, ' ', 8, {2, 6}, 9, "  a\0  b\0 "sv},
    {"\ta\tb"sv, ' ', 8, {0}, 4, "\ta\tb"sv},
    {"\ta\tb"sv, '\t', 8, {0, 1, 3}, 4, "\0a\0b"sv},
    // '\0': the token is the rest of the text.
    {" x y "sv, '\0', 8, {1}, 5, " x y "sv},
    {"a\xff\x62\xff"sv, '\xff', 8, {0, 2}, 4, "a\0b\0"sv},
    {"\"a,b\",c"sv, ',', 8, {0, 3, 6}, 7, "\"a\0b\"\0c"sv},
};

void check_tokens_at(const TokensCase &c, char *text) {
  Slots tokens(c.max);
  char *cursor = text;
  const int n = next_tokens(&cursor, c.delim, tokens.data(), c.max);
  EXPECT_EQ(n, static_cast<int>(c.tokens.size()));
  EXPECT_EQ(tokens.stored(text), c.tokens);
  EXPECT_TRUE(tokens.unwritten_from(c.tokens.size()));
  EXPECT_EQ(cursor - text, c.cursor);
}

TEST(NextTokens, TakesTheTokensOfRepeatedNextToken) {
  for (const TokensCase &c : kNextTokens) {
    SCOPED_TRACE(trace(c.text, c.delim, c.max));
    const std::string after = std::string(c.after) + '\0';
    TextBuffer buf(c.text, c.delim == '\0' ? ' ' : c.delim, 63);
    check_tokens_at(c, buf.data());
    EXPECT_EQ(escaped(buf.text()), escaped(after));
    EXPECT_TRUE(buf.fill_intact());
    for (Guard guard : {Guard::kBehind, Guard::kInFront}) {
      GuardedBuffer guarded(std::string(c.text) + '\0', guard);
      check_tokens_at(c, guarded.data());
      EXPECT_EQ(escaped(guarded.bytes()), escaped(after));
    }
  }
}

// A walk a few tokens a call: each call goes on where the last one left
// the cursor, and the call behind the last token stores none.
TEST(NextTokens, WalksATextInBatches) {
  TextBuffer buf("  cp -r  a b  c ", ' ');
  char *cursor = buf.data();
  char *token[2];
  ASSERT_EQ(next_tokens(&cursor, ' ', token, 2), 2);
  EXPECT_STREQ(token[0], "cp");
  EXPECT_STREQ(token[1], "-r");
  EXPECT_EQ(buf.offset(cursor), 8);
  ASSERT_EQ(next_tokens(&cursor, ' ', token, 2), 2);
  EXPECT_STREQ(token[0], "a");
  EXPECT_STREQ(token[1], "b");
  EXPECT_EQ(buf.offset(cursor), 13);
  ASSERT_EQ(next_tokens(&cursor, ' ', token, 2), 1);
  EXPECT_STREQ(token[0], "c");
  EXPECT_EQ(buf.offset(cursor), 16);
  EXPECT_EQ(next_tokens(&cursor, ' ', token, 2), 0);
  EXPECT_EQ(buf.offset(cursor), 16);
  EXPECT_EQ(buf.text(), "  cp\0-r\0 a\0b\0 c\0\0"sv);
  EXPECT_TRUE(buf.fill_intact());
}

TEST(NextTokens, NullCursorOrNoRoomChangesNothing) {
  Slots tokens(8);
  char *null_cursor = nullptr;
  EXPECT_EQ(next_tokens(&null_cursor, ',', tokens.data(), 8), 0);
  EXPECT_EQ(null_cursor, nullptr);
  EXPECT_TRUE(tokens.unwritten_from(0));
  for (int max : {0, -1, INT_MIN}) {
    SCOPED_TRACE("max " + std::to_string(max));
    TextBuffer buf("  a,b");
    Slots none(max);
    char *cursor = buf.data();
    EXPECT_EQ(next_tokens(&cursor, ',', none.data(), max), 0);
    EXPECT_EQ(cursor, buf.data());  // not even the spaces skipped
    EXPECT_TRUE(none.unwritten_from(0));
    EXPECT_EQ(buf.text(), "  a,b\0"sv);
  }
}

// --- form_decode_end() and form_decode_strict() ----------------------------

// The decoded bytes; the returned end is right behind them.
struct DecodeCase {
  std::string_view text;
  std::string_view decoded;
};

// The decoded bytes as check_decodes_in_place() checks them, and the end
// returned right behind them.
void check_decode(char *(*decode)(char *), const DecodeCase &c) {
  textscan_test::check_decodes_in_place(
      [&](char *text) {
        EXPECT_EQ(decode(text) - text, static_cast<std::ptrdiff_t>(c.decoded.size()));
      },
      c.text, c.decoded);
}

const DecodeCase kFormDecodeEnd[] = {
    {""sv, ""sv},
    {"abc"sv, "abc"sv},
    {"a+b"sv, "a b"sv},
    // The end behind a decoded NUL, which a search for the first NUL misses.
    {"a%00b+c"sv, "a\0b c"sv},
    {"%00"sv, "\0"sv},
    {"%00%00"sv, "\0\0"sv},
    {"a%00"sv, "a\0"sv},
    {"%00a%"sv, "\0a%"sv},
    {"%00%4"sv, "\0%4"sv},
    // Every pair decodes by the formula; a truncated one stays.
    {"%zz"sv, "\x53"sv},
    {"%%41"sv, "T1"sv},
    {"%+1"sv, "\xb1"sv},
    {"%41%42%43"sv, "ABC"sv},
    {"a%4"sv, "a%4"sv},
    {"%"sv, "%"sv},
    {"%+"sv, "%+"sv},
    {"+%41%"sv, " A%"sv},
};

TEST(FormDecodeEnd, DecodesAsFormDecodeAndReturnsTheEnd) {
  for (const DecodeCase &c : kFormDecodeEnd) {
    check_decode(form_decode_end, c);
    // form_decode() leaves the same bytes.
    TextBuffer end(c.text, '%');
    TextBuffer plain(c.text, '%');
    form_decode_end(end.data());
    form_decode(plain.data());
    EXPECT_EQ(escaped(end.text()), escaped(plain.text())) << escaped(c.text);
  }
}

const DecodeCase kFormDecodeStrict[] = {
    {""sv, ""sv},
    {"abc"sv, "abc"sv},
    {"a b\t\x80\xff"sv, "a b\t\x80\xff"sv},
    {"+"sv, " "sv},
    {"a+b++"sv, "a b  "sv},
    {"%41"sv, "A"sv},
    {"%4a%4A"sv, "JJ"sv},
    {"%ff%FF"sv, "\xff\xff"sv},
    {"J%C3%BCrgen+M"sv, "J\xC3\xBCrgen M"sv},
    {"%2B%25%2541"sv, "+%%41"sv},
    {"%00"sv, "\0"sv},
    {"a%00b+%41"sv, "a\0b A"sv},
    // A '%' without two hexadecimal digits behind it stays, and what
    // follows it is read on its own.
    {"%zz"sv, "%zz"sv},
    {"%%41"sv, "%A"sv},
    {"%+"sv, "% "sv},
    {"%+41"sv, "% 41"sv},
    {"%zz+%%41%+"sv, "%zz %A% "sv},
    {"%G0"sv, "%G0"sv},
    {"%0G"sv, "%0G"sv},
    {"%a_"sv, "%a_"sv},
    {"%2sf%2a"sv, "%2sf*"sv},
    {"%2%2af%2a"sv, "%2*f*"sv},
    {"%4%41"sv, "%4A"sv},
    {"%\xff\x30"sv, "%\xff\x30"sv},
    {"%0\xff"sv, "%0\xff"sv},
    {"%%%"sv, "%%%"sv},
    // Truncated at the end of the text.
    {"%"sv, "%"sv},
    {"%4"sv, "%4"sv},
    {"a%"sv, "a%"sv},
    {"%41%4"sv, "A%4"sv},
    {"+%41%"sv, " A%"sv},
};

TEST(FormDecodeStrict, DecodesOnlyEscapesOfTwoHexDigits) {
  for (const DecodeCase &c : kFormDecodeStrict) check_decode(form_decode_strict, c);
}

TEST(Decoders, NullTextGivesNull) {
  EXPECT_EQ(form_decode_end(nullptr), nullptr);
  EXPECT_EQ(form_decode_strict(nullptr), nullptr);
}

}  // namespace
