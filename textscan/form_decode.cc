// form_decode() and hex_pair_value(): the decoding itself is the scan
// decode_form() of scan.h, in its byte loop and vector variants.
#include <textscan/textscan.h>

#include "scan.h"

char hex_pair_value(const char *pair) TEXTSCAN_NOEXCEPT {
  return textscan_detail::pair_value(pair[0], pair[1]);
}

void form_decode(char *text) TEXTSCAN_NOEXCEPT {
  if (text == nullptr) return;
  // Up to the first '+' or '%' the text stays as it is: a scan that reads
  // it is faster than a decoder that copies it onto itself, and a text
  // with nothing to decode is not written at all. A text that starts with
  // an escape, as dense ones often do, goes to the decoder at once.
  char *first = text;
  if (*text != '%' && *text != '+') {
    first = const_cast<char *>(textscan_detail::find_either(text, '+', '%'));
    if (*first == '\0') return;
  }
  *textscan_detail::decode_form(first) = '\0';
}
