#include <cstddef>
#include <cstring>

#include <textscan/textscan.h>

#include "scan.h"

namespace {

// The digit value of one character of a pair, taken as a signed 8-bit value
// whatever the signedness of plain char.
int hex_digit(char ch) {
  const int c = (static_cast<unsigned char>(ch) ^ 0x80) - 0x80;
  // Below 'A' the digits count from '0'; from 'A' on, the AND folds lower
  // case onto upper case and 'A' counts 10.
  return c < 0x41 ? c - 0x30 : (c & 0xDF) - 0x37;
}

// After this many plain characters in a row, form_decode() takes the rest
// of the run as a long one.
constexpr std::size_t kLongRun = 12;

}  // namespace

char hex_pair_value(const char *pair) TEXTSCAN_NOEXCEPT {
  // Conversion to unsigned is modular, so the mask gives the value mod 256
  // also when the sum is negative.
  auto v = static_cast<unsigned>(16 * hex_digit(pair[0]) + hex_digit(pair[1]));
  return static_cast<char>(v & 0xFFu);
}

void form_decode(char *text) TEXTSCAN_NOEXCEPT {
  if (text == nullptr) return;
  // Up to the first '+' or '%' the text stays as it is.
  char *r = const_cast<char *>(textscan_detail::find_either(text, '+', '%'));
  char *w = r;
  // The byte loop. Only the branch on '%' depends on the data: a '+'
  // becomes a space by a select, not a branch, which matters where escapes
  // are frequent and no branch on them can be predicted. After kLongRun
  // characters with no escape the rest of the run is found by the vector
  // scan and moved in one piece.
  std::size_t plain = 0;
  for (;;) {
    const char ch = *r;
    if (ch == '%') {
      if (r[1] == '\0' || r[2] == '\0') {
        // A truncated escape at the end of the text stays as it is.
        while (*r != '\0') *w++ = *r++;
        break;
      }
      *w++ = hex_pair_value(r + 1);
      r += 3;
      plain = 0;
    } else if (ch == '\0') {
      break;
    } else {
      // Arithmetic, so that the compiler makes no branch of it: a '+'
      // flips to ' ' and resets the count of plain characters.
      const unsigned is_plus = ch == '+';
      *w++ = static_cast<char>(ch ^ static_cast<char>(is_plus * ('+' ^ ' ')));
      ++r;
      plain = (plain + 1) * (1 - is_plus);
      if (plain == kLongRun) {
        // Escapes are far apart here: go from one to the next with the
        // vector scan while that stays so, then back to the byte loop.
        for (;;) {
          const char *end = textscan_detail::find_either(r, '+', '%');
          const auto run = static_cast<std::size_t>(end - r);
          std::memmove(w, r, run);
          r += run;
          w += run;
          if (*r == '+') {
            *w++ = ' ';
            ++r;
          } else if (*r == '%' && r[1] != '\0' && r[2] != '\0') {
            *w++ = hex_pair_value(r + 1);
            r += 3;
          } else {
            break;  // the end, or a truncated escape: the byte loop finishes
          }
          if (run < kLongRun) break;
        }
        plain = 0;
      }
    }
  }
  *w = '\0';
}
