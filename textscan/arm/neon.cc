// The vector scans on NEON, which every arm64 processor has.
#include "scan.h"

#ifdef TEXTSCAN_NEON
#include "arm/vectors.h"
#include "generic/cuts.h"
#include "generic/decode.h"
#include "generic/decode_strict.h"
#include "generic/scans.h"

namespace textscan_detail {

TEXTSCAN_UNCHECKED_READS const char *find_either_neon(const char *p, char a, char b) noexcept {
  return find_either<Neon>(p, a, b);
}

TEXTSCAN_UNCHECKED_READS int count_to_end_neon(const char *p, char c) noexcept {
  return saturated(count_to_end<Neon>(p, c));
}

TEXTSCAN_UNCHECKED_READS char *cut_unquoted_neon(char *text, char delim) noexcept {
  return cut_at(text, find_unquoted<Neon>(text, delim));
}

TEXTSCAN_UNCHECKED_READS char *decode_in_place_neon(char *text) noexcept {
  char *first = first_to_decode<Neon>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_compacting<Neon>>(first);
}

TEXTSCAN_UNCHECKED_READS char *decode_in_place_strict_neon(char *text) noexcept {
  char *first = first_to_decode<Neon>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_strict_compacting<Neon>>(first);
}

TEXTSCAN_UNCHECKED_READS int cut_all_neon(char *text, char delim, char **pieces, int max) noexcept {
  return cut_all<Neon>(text, delim, pieces, max);
}

TEXTSCAN_UNCHECKED_READS int cut_all_unquoted_neon(char *text, char delim, char **pieces,
                                               int max) noexcept {
  return cut_all_unquoted<Neon>(text, delim, pieces, max);
}

TEXTSCAN_UNCHECKED_READS int cut_tokens_neon(char **cursor, char delim, char **tokens,
                                         int max) noexcept {
  return cut_tokens<Neon>(cursor, delim, tokens, max);
}

}  // namespace textscan_detail
#endif
