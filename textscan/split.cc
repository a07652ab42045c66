#include <cstring>

#include <textscan/textscan.h>

#include "scan.h"

using textscan_detail::find_either_short;
using textscan_detail::find_or_end;

char *split_at(char *text, char delim) TEXTSCAN_NOEXCEPT {
  // strchr() would find the terminating NUL itself; '\0' never cuts. One
  // search: the C library's scan is the fastest at every length.
  if (text == nullptr || delim == '\0') return nullptr;
  char *p = std::strchr(text, delim);
  if (p == nullptr) return nullptr;
  *p = '\0';
  return p + 1;
}

char *split_at_unquoted(char *text, char delim) TEXTSCAN_NOEXCEPT {
  if (text == nullptr) return nullptr;
  char *p = text;
  for (;;) {
    // The delimiter test comes first: with delim '"' the first quote cuts.
    p = find_either_short(p, delim, '"');
    if (*p == '\0') return nullptr;
    if (*p == delim) {
      *p = '\0';
      return p + 1;
    }
    // Inside a quoted section only its closing quote matters.
    p = const_cast<char *>(find_or_end(p + 1, '"'));
    if (*p == '\0') return nullptr;  // the section is never closed
    ++p;
  }
}
