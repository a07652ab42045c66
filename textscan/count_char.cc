#include <textscan/textscan.h>

#include "scan.h"

int count_char(const char *text, char c) TEXTSCAN_NOEXCEPT {
  // The terminating NUL is never counted, so counting '\0' gives 0.
  if (text == nullptr || c == '\0') return 0;
  return textscan_detail::count_to_end(text, c);
}
