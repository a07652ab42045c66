// The form decoders' steps on single characters: the value of an escape's
// two hexadecimal digits, the strict decoder's test of a digit, and a '+'
// made a space. The byte loops decode with them, and the vector decoders
// where they finish a window character by character; hex_pair_value() is
// pair_value().
#ifndef TEXTSCAN_ESCAPES_H_
#define TEXTSCAN_ESCAPES_H_

#include "platform.h"

namespace textscan_detail {

// The byte that the characters `high` and `low` of an escape denote as
// hexadecimal digits: each counts, taken as a signed 8-bit value whatever
// the signedness of plain char, from '0' below 'A', and from 'A' on with
// lower case folded onto upper case ('A' counts 10); the value is taken
// modulo 256.
TEXTSCAN_UNCHECKED_READS static inline int hex_digit(char ch) noexcept {
  const int c = (static_cast<unsigned char>(ch) ^ 0x80) - 0x80;
  return c < 0x41 ? c - 0x30 : (c & 0xDF) - 0x37;
}

TEXTSCAN_UNCHECKED_READS static inline char pair_value(char high, char low) noexcept {
  // Conversion to unsigned is modular, so the mask gives the value mod 256
  // also when the sum is negative.
  const auto v = static_cast<unsigned>(16 * hex_digit(high) + hex_digit(low));
  return static_cast<char>(v & 0xFFu);
}

// Whether `ch` is a hexadecimal digit, '0'-'9', 'A'-'F' or 'a'-'f': what
// the strict decoder asks of the two characters behind a '%'.
TEXTSCAN_UNCHECKED_READS static inline bool is_hex_digit(char ch) noexcept {
  const auto c = static_cast<unsigned char>(ch);
  return static_cast<unsigned>(c - '0') < 10 || static_cast<unsigned>((c | 0x20) - 'a') < 6;
}

// A '+' becomes a space, every other character stays: arithmetic, so that
// the compiler makes no branch of it.
TEXTSCAN_UNCHECKED_READS static inline char plus_to_space(char ch) noexcept {
  const unsigned is_plus = ch == '+';
  return static_cast<char>(ch ^ static_cast<char>(is_plus * ('+' ^ ' ')));
}

}  // namespace textscan_detail

#endif  // TEXTSCAN_ESCAPES_H_
