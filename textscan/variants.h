// The variants of the scans, in one table: each variant's name, whether
// this processor runs it, and its scans. The fastest come first; the byte
// loops close it. variants.cc binds each scan's dispatching name from it
// (the first variant this processor runs, or the byte loops under
// valgrind), and the fast-path tests call every variant in it.
//
// Everything here is a constant, so that a choice made from the table
// compiles to direct calls: no table of pointers is stored for the calls
// to go through. The tables are inline variables, stored only by a file
// that uses them as objects (the tests), not by one that reads them in
// constant expressions only (variants.cc), even unoptimized, where a
// static constant is stored by every file that includes it.
#ifndef TEXTSCAN_VARIANTS_H_
#define TEXTSCAN_VARIANTS_H_

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "processor.h"
#include "scan.h"

namespace textscan_detail {

// The scans of one variant, each as scan.h declares its dispatching name.
struct Scans {
  const char *(*find_either)(const char *p, char a, char b) noexcept;
  int (*count_to_end)(const char *p, char c) noexcept;
  char *(*cut_unquoted)(char *text, char delim) noexcept;
  char *(*decode_in_place)(char *text) noexcept;
  char *(*decode_in_place_strict)(char *text) noexcept;
  int (*cut_all)(char *text, char delim, char **pieces, int max) noexcept;
  int (*cut_all_unquoted)(char *text, char delim, char **pieces, int max) noexcept;
  int (*cut_tokens)(char **cursor, char delim, char **tokens, int max) noexcept;
  textscan_detail_block (*block_stops)(const char *p, char delim, int kind,
                                       std::uint64_t quoted) noexcept;
  textscan_detail_cuts (*window_cuts)(const char *p, char delim, int kind,
                                      std::uint64_t quoted) noexcept;
};

struct Variant {
  const char *name;
  // Whether this processor runs the variant, by the processor description
  // as it stands (processor.h), or every_processor().
  bool (*usable)() noexcept;
  Scans scans;
};

// The `usable` of the variants that every processor of the build runs,
// where a choice stops looking.
constexpr bool every_processor() noexcept { return true; }

#define TEXTSCAN_SCANS_OF(variant)                                                      \
  {                                                                                     \
    find_either_##variant, count_to_end_##variant, cut_unquoted_##variant,              \
        decode_in_place_##variant, decode_in_place_strict_##variant, cut_all_##variant, \
        cut_all_unquoted_##variant, cut_tokens_##variant, block_stops_##variant,        \
        window_cuts_##variant                                                           \
  }

inline constexpr Variant kVariants[] = {
#ifdef TEXTSCAN_AVX2
    {"avx2", cpu_described_avx2, TEXTSCAN_SCANS_OF(avx2)},
#endif
#ifdef TEXTSCAN_SSSE3
    {"ssse3", cpu_described_ssse3, TEXTSCAN_SCANS_OF(ssse3)},
#endif
#ifdef TEXTSCAN_SSE2
    {"sse2", every_processor, TEXTSCAN_SCANS_OF(sse2)},
#endif
#ifdef TEXTSCAN_NEON
    {"neon", every_processor, TEXTSCAN_SCANS_OF(neon)},
#endif
    {"bytewise", every_processor, TEXTSCAN_SCANS_OF(bytewise)},
};
#undef TEXTSCAN_SCANS_OF

// The byte loops' place in the table: the last.
inline constexpr std::size_t kBytewise = std::size(kVariants) - 1;

// The dispatching names themselves, which the routines call, in the
// table's form (for the tests).
inline constexpr Variant kDispatched = {
    "picked",
    every_processor,
    {find_either, count_to_end, cut_unquoted, decode_in_place, decode_in_place_strict, cut_all,
     cut_all_unquoted, cut_tokens, block_stops, window_cuts}};

}  // namespace textscan_detail

#endif  // TEXTSCAN_VARIANTS_H_
