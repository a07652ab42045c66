#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <textscan/textscan.h>

#include "decode_check.h"
#include "guarded_buffer.h"
#include "textscan_model.h"

namespace {

using namespace std::literals;
using textscan_test::escaped;
using textscan_test::GuardedBuffer;

struct PairCase {
  std::string_view pair;
  unsigned char value;
};

const PairCase kPairs[] = {
    {"41"sv, 0x41}, {"4a"sv, 0x4A},       {"4A"sv, 0x4A}, {"ff"sv, 0xFF}, {"FF"sv, 0xFF},
    {"00"sv, 0x00}, {"09"sv, 0x09},       {"a0"sv, 0xA0}, {"zz"sv, 0x53}, {"G0"sv, 0x00},
    {"@0"sv, 0x00}, {"\xff\x30"sv, 0xF0}, {"+1"sv, 0xB1}, {"%4"sv, 0x54}, {"\x80\x80"sv, 0x50},
};

TEST(HexPairValue, DecodesPairsByTheFormula) {
  for (const PairCase &c : kPairs) {
    SCOPED_TRACE("pair \"" + escaped(c.pair) + "\"");
    // Exactly two characters, with no NUL behind them.
    GuardedBuffer pair(c.pair);
    EXPECT_EQ(static_cast<unsigned char>(hex_pair_value(pair.data())), c.value);
  }
}

TEST(HexPairValue, AgreesWithTheModelOnEveryPair) {
  GuardedBuffer guarded("xx");
  char *pair = guarded.data();
  for (int hi = 0; hi < 256; ++hi) {
    for (int lo = 0; lo < 256; ++lo) {
      pair[0] = static_cast<char>(hi);
      pair[1] = static_cast<char>(lo);
      ASSERT_EQ(hex_pair_value(pair), textscan_model::hex_pair_value(pair))
          << "pair " << hi << ", " << lo;
    }
  }
}

// The decoded bytes, then the NUL that ends them.
struct DecodeCase {
  std::string_view text;
  std::string_view decoded;
};

const DecodeCase kDecodes[] = {
    {""sv, ""sv},
    {"abc"sv, "abc"sv},
    {"a b\t\x80\xff"sv, "a b\t\x80\xff"sv},
    {"+"sv, " "sv},
    {"a+b++"sv, "a b  "sv},
    {"%41"sv, "A"sv},
    {"%4a%4A"sv, "JJ"sv},
    {"%ff%FF"sv, "\xff\xff"sv},
    {"%41%42%43"sv, "ABC"sv},
    {"J%C3%BCrgen+M"sv, "J\xC3\xBCrgen M"sv},
    {"%zz"sv, "\x53"sv},
    {"%G0"sv, "\0"sv},
    {"%\xff\x30"sv, "\xf0"sv},
    // Decoded '+' and '%' start nothing.
    {"%2B%25%2541"sv, "+%%41"sv},
    // The two characters after '%' are its pair, whatever they are.
    {"%+1"sv, "\xb1"sv},
    {"%%41"sv, "T1"sv},
    // "%00" is a byte like any other; decoding goes on behind it.
    {"%00"sv, "\0"sv},
    {"a%00b+%41"sv, "a\0b A"sv},
    // A truncated escape at the end stays as it is.
    {"%"sv, "%"sv},
    {"a%4"sv, "a%4"sv},
    {"ab%"sv, "ab%"sv},
    {"%+"sv, "%+"sv},
    {"%%"sv, "%%"sv},
    {"+%41%"sv, " A%"sv},
    {"%41%4"sv, "A%4"sv},
};

TEST(FormDecode, DecodesInPlace) {
  for (const DecodeCase &c : kDecodes) {
    textscan_test::check_decodes_in_place([](char *text) { form_decode(text); }, c.text, c.decoded);
  }
}

TEST(FormDecode, NullTextIsLeftAlone) { form_decode(nullptr); }

}  // namespace
