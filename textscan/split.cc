#include <textscan/textscan.h>

#include "scan.h"

namespace {

// The cut at the first `delim` or at the NUL, as split_at() makes it. The
// routines share it here, not through split_at(), which another library
// could interpose.
char *cut_at_first(char *text, char delim) {
  return textscan_detail::cut_at(text, textscan_detail::find_or_end_short(text, delim));
}

}  // namespace

char *split_at(char *text, char delim) TEXTSCAN_NOEXCEPT {
  // '\0' never cuts. One search, to the delimiter or the NUL.
  if (text == nullptr || delim == '\0') return nullptr;
  return cut_at_first(text, delim);
}

char *split_at_unquoted(char *text, char delim) TEXTSCAN_NOEXCEPT {
  if (text == nullptr || delim == '\0') return nullptr;
  // The delimiter test comes first, so with '"' the first quote cuts and
  // no section is ever opened.
  if (delim == '"') return cut_at_first(text, delim);
  return textscan_detail::cut_unquoted(text, delim);
}
