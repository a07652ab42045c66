#include <textscan/textscan.h>

#include "scan.h"

namespace {

// Cuts the text at `p`, the delimiter found or the terminating NUL or
// nullptr where there is none: the remainder after it, or nullptr.
char *cut(char *p) {
  if (p == nullptr || *p == '\0') return nullptr;
  *p = '\0';
  return p + 1;
}

}  // namespace

char *split_at(char *text, char delim) TEXTSCAN_NOEXCEPT {
  // '\0' never cuts. One search, to the delimiter or the NUL.
  if (text == nullptr || delim == '\0') return nullptr;
  return cut(const_cast<char *>(textscan_detail::find_or_end(text, delim)));
}

char *split_at_unquoted(char *text, char delim) TEXTSCAN_NOEXCEPT {
  if (text == nullptr || delim == '\0') return nullptr;
  // The delimiter test comes first, so with '"' the first quote cuts and
  // no section is ever opened.
  if (delim == '"') return cut(const_cast<char *>(textscan_detail::find_or_end(text, delim)));
  // At the NUL there is no cut, also where it ends a section never closed.
  return cut(const_cast<char *>(textscan_detail::find_unquoted(text, delim)));
}
