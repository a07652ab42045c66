// The vector scans on SSSE3, which adds the byte shuffle (PSHUFB) to SSE2:
// chosen where the processor has it but not AVX2 (older and smaller x86
// processors). Built for SSSE3 and no more (not every such processor has
// POPCNT); cpu_described_ssse3() (processor.h) tells whether the processor runs it.
#include "scan.h"

#if defined(TEXTSCAN_SSSE3) && defined(__SSSE3__)
#include "generic/cuts.h"
#include "generic/decode.h"
#include "generic/decode_strict.h"
#include "generic/scans.h"
#include "x86/vectors.h"

namespace textscan_detail {

TEXTSCAN_UNCHECKED_READS const char *find_either_ssse3(const char *p, char a, char b) noexcept {
  return find_either<Ssse3>(p, a, b);
}

TEXTSCAN_UNCHECKED_READS int count_to_end_ssse3(const char *p, char c) noexcept {
  return saturated(count_to_end<Ssse3>(p, c));
}

TEXTSCAN_UNCHECKED_READS char *cut_unquoted_ssse3(char *text, char delim) noexcept {
  return cut_at(text, find_unquoted<Ssse3>(text, delim));
}

TEXTSCAN_UNCHECKED_READS char *decode_in_place_ssse3(char *text) noexcept {
  char *first = first_to_decode<Ssse3>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_compacting<Ssse3>>(first);
}

TEXTSCAN_UNCHECKED_READS char *decode_in_place_strict_ssse3(char *text) noexcept {
  char *first = first_to_decode<Ssse3>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_strict_compacting<Ssse3>>(first);
}

TEXTSCAN_UNCHECKED_READS int cut_all_ssse3(char *text, char delim, char **pieces, int max) noexcept {
  return cut_all<Ssse3>(text, delim, pieces, max);
}

TEXTSCAN_UNCHECKED_READS int cut_all_unquoted_ssse3(char *text, char delim, char **pieces,
                                               int max) noexcept {
  return cut_all_unquoted<Ssse3>(text, delim, pieces, max);
}

TEXTSCAN_UNCHECKED_READS int cut_tokens_ssse3(char **cursor, char delim, char **tokens,
                                         int max) noexcept {
  return cut_tokens<Ssse3>(cursor, delim, tokens, max);
}

}  // namespace textscan_detail
#endif
