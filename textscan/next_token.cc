#include <textscan/textscan.h>

#include "scan.h"

namespace {

// Cuts the token at the delimiter or NUL at `end` and moves the cursor on.
char *cut(char **cursor, char *token, char *end) {
  if (*end != '\0') *end++ = '\0';
  *cursor = end;
  return token;
}

// A token that the first look did not end: the C library's scan finds its
// end. A call of its own, so that short tokens take no stack frame.
TEXTSCAN_NOINLINE char *long_token(char **cursor, char *token, char delim) {
  return cut(cursor, token, const_cast<char *>(textscan_detail::find_or_end(token, delim)));
}

}  // namespace

char *next_token(char **cursor, char delim) TEXTSCAN_NOEXCEPT {
  char *p = *cursor;
  if (p == nullptr) return nullptr;
  while (*p == ' ') ++p;
  if (*p == '\0') {
    *cursor = p;  // only spaces were left
    return nullptr;
  }
  const char *end = textscan_detail::find_or_end_near(p, delim);
  if (end == nullptr) return long_token(cursor, p, delim);
  return cut(cursor, p, const_cast<char *>(end));
}
