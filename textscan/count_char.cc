#include <climits>
#include <cstddef>

#include <textscan/textscan.h>

#include "scan.h"

int count_char(const char *text, char c) TEXTSCAN_NOEXCEPT {
  // The terminating NUL is never counted, so counting '\0' gives 0.
  if (text == nullptr || c == '\0') return 0;
  // A text is shorter than SIZE_MAX, so a size_t count cannot wrap.
  const std::size_t n = textscan_detail::count_to_end(text, c);
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}
