// The vector scans on AVX2, with the carry-less multiply (PCLMULQDQ),
// POPCNT and BMI that every processor with AVX2 has. This file alone is
// built for those instructions, and holds nothing with external linkage
// but its functions, so no such code can stand in for an inline function
// of another file; cpu_described_avx2() (processor.h) tells whether the processor
// runs it.
#include "scan.h"

#if defined(TEXTSCAN_AVX2) && defined(__AVX2__)
#include "generic/cuts.h"
#include "generic/decode.h"
#include "generic/decode_strict.h"
#include "generic/scans.h"
#include "x86/vectors.h"

namespace textscan_detail {

TEXTSCAN_UNCHECKED_READS const char *find_either_avx2(const char *p, char a, char b) noexcept {
  return find_either<Avx2>(p, a, b);
}

TEXTSCAN_UNCHECKED_READS int count_to_end_avx2(const char *p, char c) noexcept {
  return saturated(count_to_end<Avx2>(p, c));
}

TEXTSCAN_UNCHECKED_READS char *cut_unquoted_avx2(char *text, char delim) noexcept {
  return cut_at(text, find_unquoted<Avx2>(text, delim));
}

TEXTSCAN_UNCHECKED_READS char *decode_in_place_avx2(char *text) noexcept {
  char *first = first_to_decode<Avx2>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_compacting<Avx2>>(first);
}

TEXTSCAN_UNCHECKED_READS char *decode_in_place_strict_avx2(char *text) noexcept {
  char *first = first_to_decode<Avx2>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_strict_compacting<Avx2>>(first);
}

TEXTSCAN_UNCHECKED_READS int cut_all_avx2(char *text, char delim, char **pieces, int max) noexcept {
  return cut_all<Avx2>(text, delim, pieces, max);
}

TEXTSCAN_UNCHECKED_READS int cut_all_unquoted_avx2(char *text, char delim, char **pieces,
                                               int max) noexcept {
  return cut_all_unquoted<Avx2>(text, delim, pieces, max);
}

TEXTSCAN_UNCHECKED_READS int cut_tokens_avx2(char **cursor, char delim, char **tokens,
                                         int max) noexcept {
  return cut_tokens<Avx2>(cursor, delim, tokens, max);
}

}  // namespace textscan_detail
#endif
