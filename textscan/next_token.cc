#include <textscan/textscan.h>

#include "first_look.h"
#include "processor.h"
#include "scan.h"

namespace {

// Cuts the token at the delimiter or NUL at `end` and moves the cursor on.
char *cut(char **cursor, char *token, char *end) {
  if (*end != '\0') *end++ = '\0';
  *cursor = end;
  return token;
}

// A token that the first looks did not end, from `rest` on: the C
// library's scan finds its end. A call of its own, so that short tokens
// take no stack frame.
TEXTSCAN_NOINLINE char *long_token(char **cursor, char *token, char *rest, char delim) {
  return cut(cursor, token, const_cast<char *>(textscan_detail::find_or_end(rest, delim)));
}

// `look` is the vector look at the 16 characters behind the first two, or
// one that never answers (under valgrind, which checks each byte read).
template <const char *(*look)(const char *, char) noexcept>
char *next_token_by(char **cursor, char delim) noexcept {
  char *p = *cursor;
  if (p == nullptr) return nullptr;
  while (*p == ' ') ++p;
  if (*p == '\0') {
    *cursor = p;  // only spaces were left
    return nullptr;
  }
  // The first two characters one by one: a token of one character, as in
  // "y,n,1,0", ends there, where the branch predictor learns a regular
  // pattern and a vector look could not keep up with it. Tokens of varying
  // length mostly go past them, to the vector look at the 16 after them.
  if (p[0] == delim) return cut(cursor, p, p);
  if (p[1] == delim || p[1] == '\0') return cut(cursor, p, p + 1);
  const char *end = look(p + 2, delim);
  if (end == nullptr) return long_token(cursor, p, p + 2, delim);
  return cut(cursor, p, const_cast<char *>(end));
}

}  // namespace

#if defined(TEXTSCAN_ROUTINES_BIND_AT_LOAD) || defined(TEXTSCAN_VALGRIND_STAND_IN)
namespace {
const char *no_look(const char *, char) noexcept { return nullptr; }
}  // namespace
#endif

#ifdef TEXTSCAN_ROUTINES_BIND_AT_LOAD
extern "C" {
TEXTSCAN_UNCHECKED_READS __attribute__((visibility("hidden"))) decltype(&next_token)
textscan_resolve_next_token() {
  return textscan_detail::runs_under_valgrind()
             ? next_token_by<no_look>
             : next_token_by<textscan_detail::find_or_end_within_16>;
}
}
char *next_token(char **cursor, char delim) TEXTSCAN_NOEXCEPT
    __attribute__((ifunc("textscan_resolve_next_token")));
#else
char *next_token(char **cursor, char delim) TEXTSCAN_NOEXCEPT {
  return next_token_by<textscan_detail::find_or_end_within_16>(cursor, delim);
}
#endif

#ifdef TEXTSCAN_VALGRIND_STAND_IN
extern "C" {
TEXTSCAN_KEPT static char *I_WRAP_SONAME_FNNAME_ZU(Za, next_token)(char **cursor, char delim) {
  return next_token_by<no_look>(cursor, delim);
}
}
#endif

int next_tokens(char **cursor, char delim, char **tokens, int max) TEXTSCAN_NOEXCEPT {
  if (*cursor == nullptr || max <= 0) return 0;
  return textscan_detail::cut_tokens(cursor, delim, tokens, max);
}
