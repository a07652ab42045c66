// form_decode() and hex_pair_value(): the decoding itself is the scan
// decode_form() of scan.h, in its byte loop and vector variants.
#include <textscan/textscan.h>

#include "scan.h"

char hex_pair_value(const char *pair) TEXTSCAN_NOEXCEPT {
  return textscan_detail::pair_value(pair[0], pair[1]);
}

void form_decode(char *text) TEXTSCAN_NOEXCEPT {
  if (text != nullptr) textscan_detail::decode_form(text);
}
