#include <textscan/textscan.h>

#include "scan.h"

char *split_at(char *text, char delim) TEXTSCAN_NOEXCEPT {
  // '\0' never cuts. One search, to the delimiter or the NUL.
  if (text == nullptr || delim == '\0') return nullptr;
  return textscan_detail::cut_at(text, textscan_detail::find_or_end_short(text, delim));
}

char *split_at_unquoted(char *text, char delim) TEXTSCAN_NOEXCEPT {
  if (text == nullptr || delim == '\0') return nullptr;
  // The delimiter test comes first, so with '"' the first quote cuts and
  // no section is ever opened.
  if (delim == '"') return split_at(text, delim);
  return textscan_detail::cut_unquoted(text, delim);
}
