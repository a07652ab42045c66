// form_decode(), form_decode_end(), form_decode_strict() and
// hex_pair_value(): the decoding itself is the scans decode_in_place() and
// decode_in_place_strict() of scan.h, in their byte loops and vector
// variants.
#include <textscan/textscan.h>

#include "escapes.h"
#include "scan.h"

char hex_pair_value(const char *pair) TEXTSCAN_NOEXCEPT {
  return textscan_detail::pair_value(pair[0], pair[1]);
}

void form_decode(char *text) TEXTSCAN_NOEXCEPT {
  if (text != nullptr) textscan_detail::decode_in_place(text);
}

char *form_decode_end(char *text) TEXTSCAN_NOEXCEPT {
  if (text == nullptr) return nullptr;
  return textscan_detail::decode_in_place(text);
}

char *form_decode_strict(char *text) TEXTSCAN_NOEXCEPT {
  if (text == nullptr) return nullptr;
  return textscan_detail::decode_in_place_strict(text);
}
