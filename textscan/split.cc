#include <textscan/textscan.h>

#include "scan.h"

using textscan_detail::find_either_short;
using textscan_detail::find_or_end;
using textscan_detail::find_or_end_short;

char *split_at(char *text, char delim) TEXTSCAN_NOEXCEPT {
  if (text == nullptr) return nullptr;
  // With delim '\0' the scan stops on the end, which never cuts.
  char *p = find_or_end_short(text, delim);
  if (*p == '\0') return nullptr;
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
