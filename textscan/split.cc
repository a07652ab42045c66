#include <textscan/textscan.h>

#include "first_look.h"
#include "processor.h"
#include "scan.h"

namespace {

// The cut at the first `delim` or at the NUL, as split_at() makes it.
char *cut_at_first(char *text, char delim) {
  return textscan_detail::cut_at(text, textscan_detail::find_or_end_16_first(text, delim));
}

// The same without the inline look at the first 16 characters, which reads
// them as one block: what runs under valgrind, whose memcheck then sees
// only the C library's scan, which it checks byte by byte. The routines
// share these here, not through split_at(), which another library could
// interpose.
char *cut_at_first_exactly(char *text, char delim) {
  return textscan_detail::cut_at(text, textscan_detail::find_or_end(text, delim));
}

template <char *(*cut)(char *, char)>
char *split_at_by(char *text, char delim) noexcept {
  // '\0' never cuts. One search, to the delimiter or the NUL.
  if (text == nullptr || delim == '\0') return nullptr;
  return cut(text, delim);
}

}  // namespace

#ifdef TEXTSCAN_ROUTINES_BIND_AT_LOAD
extern "C" {
TEXTSCAN_UNCHECKED_READS __attribute__((visibility("hidden"))) decltype(&split_at)
textscan_resolve_split_at() {
  return textscan_detail::runs_under_valgrind() ? split_at_by<cut_at_first_exactly>
                                                : split_at_by<cut_at_first>;
}
}
char *split_at(char *text, char delim) TEXTSCAN_NOEXCEPT
    __attribute__((ifunc("textscan_resolve_split_at")));
#else
char *split_at(char *text, char delim) TEXTSCAN_NOEXCEPT {
  return split_at_by<cut_at_first>(text, delim);
}
#endif

#ifdef TEXTSCAN_VALGRIND_STAND_IN
extern "C" {
TEXTSCAN_KEPT static char *I_WRAP_SONAME_FNNAME_ZU(Za, split_at)(char *text, char delim) {
  return split_at_by<cut_at_first_exactly>(text, delim);
}
}
#endif

char *split_at_unquoted(char *text, char delim) TEXTSCAN_NOEXCEPT {
  if (text == nullptr || delim == '\0') return nullptr;
  // The delimiter test comes first, so with '"' the first quote cuts and
  // no section is ever opened. That delimiter is rare enough to go to the
  // C library's scan.
  if (delim == '"') return cut_at_first_exactly(text, delim);
  return textscan_detail::cut_unquoted(text, delim);
}

namespace {

// The bulk cut through `cut_all`, after the checks that the scans leave to
// the routines: nothing for a null text or no room, and one piece, the
// whole text, where no cut can be made.
template <int (*cut_all)(char *, char, char **, int) noexcept>
int split_all_by(char *text, char delim, char **pieces, int max) noexcept {
  if (text == nullptr || max <= 0) return 0;
  if (max == 1 || delim == '\0') {
    pieces[0] = text;
    return 1;
  }
  return cut_all(text, delim, pieces, max);
}

}  // namespace

int split_all(char *text, char delim, char **pieces, int max) TEXTSCAN_NOEXCEPT {
  // Two pieces, as a name=value pair is cut at its '=', are one cut at the
  // first delimiter, which the bulk cut makes from a look of its own at
  // the text's first register (generic/cuts.h, cut_first()).
  return split_all_by<textscan_detail::cut_all>(text, delim, pieces, max);
}

int split_all_unquoted(char *text, char delim, char **pieces, int max) TEXTSCAN_NOEXCEPT {
  // With '"' the first quote of each piece cuts it, as split_at_unquoted()
  // does, and no section is ever opened.
  if (delim == '"') return split_all_by<textscan_detail::cut_all>(text, delim, pieces, max);
  return split_all_by<textscan_detail::cut_all_unquoted>(text, delim, pieces, max);
}
