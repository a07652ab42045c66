#include <cstring>

#include <textscan/textscan.h>

char *split_at(char *text, char delim) TEXTSCAN_NOEXCEPT {
  // strchr() would find the terminating NUL itself; '\0' never cuts.
  if (text == nullptr || delim == '\0') return nullptr;
  char *p = std::strchr(text, delim);
  if (p == nullptr) return nullptr;
  *p = '\0';
  return p + 1;
}

char *split_at_unquoted(char *text, char delim) TEXTSCAN_NOEXCEPT {
  if (text == nullptr) return nullptr;
  for (char *p = text; *p != '\0'; ++p) {
    if (*p == delim) {
      *p = '\0';
      return p + 1;
    }
    if (*p == '"') {
      do ++p;
      while (*p != '\0' && *p != '"');
      if (*p == '\0') return nullptr;  // the section is never closed
    }
  }
  return nullptr;
}
