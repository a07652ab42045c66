// The vector scans on SSE2, which every x86-64 processor has.
#include "scan.h"

#ifdef TEXTSCAN_SSE2
#include "generic/cuts.h"
#include "generic/decode.h"
#include "generic/decode_strict.h"
#include "generic/scans.h"
#include "x86/vectors.h"

namespace textscan_detail {

TEXTSCAN_UNCHECKED_READS const char *find_either_sse2(const char *p, char a, char b) noexcept {
  return find_either<Sse2>(p, a, b);
}

TEXTSCAN_UNCHECKED_READS int count_to_end_sse2(const char *p, char c) noexcept {
  return saturated(count_to_end<Sse2>(p, c));
}

TEXTSCAN_UNCHECKED_READS char *cut_unquoted_sse2(char *text, char delim) noexcept {
  return cut_at(text, find_unquoted<Sse2>(text, delim));
}

TEXTSCAN_UNCHECKED_READS char *decode_in_place_sse2(char *text) noexcept {
  char *first = first_to_decode<Sse2>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_copying<Sse2>>(first);
}

TEXTSCAN_UNCHECKED_READS char *decode_in_place_strict_sse2(char *text) noexcept {
  char *first = first_to_decode<Sse2>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_strict_runs<Sse2>>(first);
}

TEXTSCAN_UNCHECKED_READS int cut_all_sse2(char *text, char delim, char **pieces, int max) noexcept {
  return cut_all<Sse2>(text, delim, pieces, max);
}

TEXTSCAN_UNCHECKED_READS int cut_all_unquoted_sse2(char *text, char delim, char **pieces,
                                               int max) noexcept {
  return cut_all_unquoted<Sse2>(text, delim, pieces, max);
}

TEXTSCAN_UNCHECKED_READS int cut_tokens_sse2(char **cursor, char delim, char **tokens,
                                         int max) noexcept {
  return cut_tokens<Sse2>(cursor, delim, tokens, max);
}

}  // namespace textscan_detail
#endif
