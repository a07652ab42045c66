#include <textscan/textscan.h>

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

}  // namespace

char hex_pair_value(const char *pair) TEXTSCAN_NOEXCEPT {
  // Conversion to unsigned is modular, so the mask gives the value mod 256
  // also when the sum is negative.
  auto v = static_cast<unsigned>(16 * hex_digit(pair[0]) + hex_digit(pair[1]));
  return static_cast<char>(v & 0xFFu);
}

void form_decode(char *text) TEXTSCAN_NOEXCEPT {
  if (text == nullptr) return;
  const char *r = text;
  char *w = text;
  for (; *r != '\0'; ++r, ++w) {
    if (*r == '+') {
      *w = ' ';
    } else if (*r != '%') {
      *w = *r;
    } else if (r[1] != '\0' && r[2] != '\0') {
      *w = hex_pair_value(r + 1);
      r += 2;
    } else {
      // A truncated escape at the end of the text stays as it is.
      while (*r != '\0') *w++ = *r++;
      break;
    }
  }
  *w = '\0';
}
