#include <cstddef>
#include <cstring>

#include <textscan/textscan.h>

#include "scan.h"

namespace {

// The digit value of one character of a pair, taken as a signed 8-bit value
// whatever the signedness of plain char.
int hex_digit(char ch) {
  int c = static_cast<unsigned char>(ch);
  if (c >= 0x80) c -= 0x100;
  // Below 'A' the digits count from '0'; from 'A' on, the AND folds lower
  // case onto upper case and 'A' counts 10.
  return c < 0x41 ? c - 0x30 : (c & 0xDF) - 0x37;
}

bool is_plain(char ch) { return ch != '\0' && ch != '+' && ch != '%'; }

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
  char *r = textscan_detail::find_either_short(text, '+', '%');
  char *w = r;
  while (*r != '\0') {
    if (*r == '+') {
      *w++ = ' ';
      ++r;
    } else if (r[1] != '\0' && r[2] != '\0') {
      *w++ = hex_pair_value(r + 1);
      r += 3;
    } else {
      // A truncated escape at the end of the text stays as it is.
      while (*r != '\0') *w++ = *r++;
      break;
    }
    // The plain run up to the next '+', '%' or the end moves down to w. A
    // short one is copied byte by byte; the rest of a long one is found by
    // the vector scan and moved in one piece.
    std::size_t n = 0;
    while (n < textscan_detail::kPlainRun && is_plain(r[n])) {
      w[n] = r[n];
      ++n;
    }
    if (n == textscan_detail::kPlainRun) {
      const char *end = textscan_detail::find_either(r + n, '+', '%');
      const auto rest = static_cast<std::size_t>(end - (r + n));
      std::memmove(w + n, r + n, rest);
      n += rest;
    }
    r += n;
    w += n;
  }
  *w = '\0';
}
