#include <textscan/textscan.h>

#include "scan.h"

char *next_token(char **cursor, char delim) TEXTSCAN_NOEXCEPT {
  char *p = *cursor;
  if (p == nullptr) return nullptr;
  while (*p == ' ') ++p;
  *cursor = p;
  if (*p == '\0') return nullptr;  // only spaces were left
  char *token = p;
  p = textscan_detail::find_or_end_short(p, delim);
  if (*p != '\0') *p++ = '\0';
  *cursor = p;
  return token;
}
