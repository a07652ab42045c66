// The scans of one variant: each name that scan.h declares for it
// (find_either_avx2() and the rest) is its generic kernel over the
// variant's vector type, and its decoders are the ones it names. A
// variant's file defines them with one use of the macro below:
//
//   TEXTSCAN_DEFINE_SCANS(avx2, Avx2, decode_form_compacting<Avx2>,
//                         decode_form_strict_compacting<Avx2>)
//
// Every function carries TEXTSCAN_UNCHECKED_READS, as the kernels it
// inlines do (platform.h says why).
#ifndef TEXTSCAN_GENERIC_VARIANT_H_
#define TEXTSCAN_GENERIC_VARIANT_H_

#include "generic/cuts.h"
#include "generic/decode.h"
#include "generic/decode_strict.h"
#include "generic/scans.h"
#include "generic/stops.h"
#include "scan.h"

// clang-format off
#define TEXTSCAN_DEFINE_SCANS(suffix, V, decoder, strict_decoder)                                \
  TEXTSCAN_UNCHECKED_READS const char *find_either_##suffix(const char *p, char a,               \
                                                            char b) noexcept {                   \
    return find_either<V>(p, a, b);                                                              \
  }                                                                                              \
  TEXTSCAN_UNCHECKED_READS int count_to_end_##suffix(const char *p, char c) noexcept {           \
    return saturated(count_to_end<V>(p, c));                                                     \
  }                                                                                              \
  TEXTSCAN_UNCHECKED_READS char *cut_unquoted_##suffix(char *text, char delim) noexcept {        \
    return cut_at(text, find_unquoted<V>(text, delim));                                          \
  }                                                                                              \
  TEXTSCAN_UNCHECKED_READS char *decode_in_place_##suffix(char *text) noexcept {                 \
    return decode_text<V, FormRules, decoder>(text);                                                        \
  }                                                                                              \
  TEXTSCAN_UNCHECKED_READS char *decode_in_place_strict_##suffix(char *text) noexcept {          \
    return decode_text<V, StrictRules, strict_decoder>(text);                                                 \
  }                                                                                              \
  TEXTSCAN_UNCHECKED_READS int cut_all_##suffix(char *text, char delim, char **pieces,           \
                                                int max) noexcept {                              \
    return cut_all<V>(text, delim, pieces, max);                                                 \
  }                                                                                              \
  TEXTSCAN_UNCHECKED_READS int cut_all_unquoted_##suffix(char *text, char delim, char **pieces,  \
                                                         int max) noexcept {                     \
    return cut_all_unquoted<V>(text, delim, pieces, max);                                        \
  }                                                                                              \
  TEXTSCAN_UNCHECKED_READS int cut_tokens_##suffix(char **cursor, char delim, char **tokens,     \
                                                   int max) noexcept {                           \
    return cut_tokens<V>(cursor, delim, tokens, max);                                            \
  }                                                                                              \
  TEXTSCAN_UNCHECKED_READS textscan_detail_block block_stops_##suffix(                           \
      const char *p, char delim, int kind, std::uint64_t quoted) noexcept {                      \
    return block_stops<V>(p, delim, kind, quoted);                                               \
  }                                                                                              \
  TEXTSCAN_UNCHECKED_READS textscan_detail_cuts window_cuts_##suffix(                            \
      const char *p, char delim, int kind, std::uint64_t quoted) noexcept {                      \
    return kind == textscan_detail_quoted ? window_cuts<V, true>(p, delim, quoted)              \
                                          : window_cuts<V, false>(p, delim, quoted);             \
  }
// clang-format on

#endif  // TEXTSCAN_GENERIC_VARIANT_H_
