#include <climits>
#include <cstddef>

#include <textscan/textscan.h>

int count_char(const char *text, char c) TEXTSCAN_NOEXCEPT {
  if (text == nullptr) return 0;
  // A text is shorter than SIZE_MAX, so a size_t count cannot wrap.
  std::size_t n = 0;
  for (; *text != '\0'; ++text) {
    if (*text == c) ++n;
  }
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}
