// The dispatching name of each scan, bound to a variant from the table of
// variants.h:
// - where the platform has ifuncs (glibc, on x86 and arm64), the name is
//   an ifunc, whose resolver runs once, while the library is loaded: the
//   byte loops under valgrind, else the first variant in the table that
//   the processor runs (on x86 AVX2, else SSSE3, else SSE2);
// - otherwise (Windows, and the sanitizers' builds that take no ifunc)
//   each call reads the processor description that the compiler's runtime
//   filled in before the program started, with one load and one test per
//   variant, and calls the first variant it holds. A variable of the
//   library's own holding the choice would cost the same load, and be
//   state of its own. Where the first variant is one that every processor
//   of the build runs (SSE2 on 32-bit x86 builds without the AVX2 and
//   SSSE3 files, NEON, the byte loops), the name calls it with no test.
#include <cstddef>
#include <cstdint>

#include "processor.h"
#include "scan.h"
#include "variants.h"

#ifdef TEXTSCAN_HAVE_VALGRIND_H
#include <valgrind/valgrind.h>
#endif

namespace textscan_detail {

// valgrind's client request is a sequence of instructions that does
// nothing on a processor and that valgrind's processor answers.
TEXTSCAN_UNCHECKED_READS bool runs_under_valgrind() noexcept {
#ifdef TEXTSCAN_HAVE_VALGRIND_H
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

namespace {

#if defined(TEXTSCAN_BINDS_AT_LOAD)

// The scan `member` of the first variant from the i-th on that this
// processor runs, as constants: a resolver reads no table, which the
// loader may not have relocated yet when it runs.
template <auto member, std::size_t i = 0>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline auto first_usable() noexcept {
  constexpr auto scan = kVariants[i].scans.*member;
  constexpr auto usable = kVariants[i].usable;
  if constexpr (usable == every_processor) {
    return scan;
  } else {
    return usable() ? scan : first_usable<member, i + 1>();
  }
}

template <auto member>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline auto chosen_at_load() noexcept {
  constexpr auto bytewise = kVariants[kBytewise].scans.*member;
  if (runs_under_valgrind()) return bytewise;
  describe_processor();
  return first_usable<member>();
}

#else

// A call of the scan `member` of the first variant from the i-th on that
// this processor runs: a direct call behind each test.
template <auto member, std::size_t i = 0, class... Args>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline auto call_first_usable(
    Args... args) noexcept {
  constexpr auto scan = kVariants[i].scans.*member;
  constexpr auto usable = kVariants[i].usable;
  if constexpr (usable == every_processor) {
    return scan(args...);
  } else {
    if (usable()) return scan(args...);
    return call_first_usable<member, i + 1>(args...);
  }
}

#endif

}  // namespace

#if defined(TEXTSCAN_BINDS_AT_LOAD)
// The resolvers, which the ifunc attributes name by their symbols, hence
// C linkage; clang wants them with external linkage too, so they are
// hidden instead of static.
#define TEXTSCAN_RESOLVER(scan)                                                               \
  TEXTSCAN_UNCHECKED_READS                                                                    \
      __attribute__((visibility("hidden"))) decltype(Scans::scan) textscan_resolve_##scan() { \
    return chosen_at_load<&Scans::scan>();                                                    \
  }
extern "C" {
TEXTSCAN_RESOLVER(find_either)
TEXTSCAN_RESOLVER(count_to_end)
TEXTSCAN_RESOLVER(cut_unquoted)
TEXTSCAN_RESOLVER(decode_in_place)
TEXTSCAN_RESOLVER(decode_in_place_strict)
TEXTSCAN_RESOLVER(cut_all)
TEXTSCAN_RESOLVER(cut_all_unquoted)
TEXTSCAN_RESOLVER(cut_tokens)
TEXTSCAN_RESOLVER(block_stops)
TEXTSCAN_RESOLVER(window_cuts)
}
#undef TEXTSCAN_RESOLVER

const char *find_either(const char *p, char a, char b) noexcept
    __attribute__((ifunc("textscan_resolve_find_either")));
int count_to_end(const char *p, char c) noexcept
    __attribute__((ifunc("textscan_resolve_count_to_end")));
char *cut_unquoted(char *text, char delim) noexcept
    __attribute__((ifunc("textscan_resolve_cut_unquoted")));
char *decode_in_place(char *text) noexcept
    __attribute__((ifunc("textscan_resolve_decode_in_place")));
char *decode_in_place_strict(char *text) noexcept
    __attribute__((ifunc("textscan_resolve_decode_in_place_strict")));
int cut_all(char *text, char delim, char **pieces, int max) noexcept
    __attribute__((ifunc("textscan_resolve_cut_all")));
int cut_all_unquoted(char *text, char delim, char **pieces, int max) noexcept
    __attribute__((ifunc("textscan_resolve_cut_all_unquoted")));
int cut_tokens(char **cursor, char delim, char **tokens, int max) noexcept
    __attribute__((ifunc("textscan_resolve_cut_tokens")));
textscan_detail_block block_stops(const char *p, char delim, int kind,
                                  std::uint64_t quoted) noexcept
    __attribute__((ifunc("textscan_resolve_block_stops")));
textscan_detail_cuts window_cuts(const char *p, char delim, int kind,
                                 std::uint64_t quoted) noexcept
    __attribute__((ifunc("textscan_resolve_window_cuts")));

#else

TEXTSCAN_UNCHECKED_READS const char *find_either(const char *p, char a, char b) noexcept {
  return call_first_usable<&Scans::find_either>(p, a, b);
}
TEXTSCAN_UNCHECKED_READS int count_to_end(const char *p, char c) noexcept {
  return call_first_usable<&Scans::count_to_end>(p, c);
}
TEXTSCAN_UNCHECKED_READS char *cut_unquoted(char *text, char delim) noexcept {
  return call_first_usable<&Scans::cut_unquoted>(text, delim);
}
TEXTSCAN_UNCHECKED_READS char *decode_in_place(char *text) noexcept {
  return call_first_usable<&Scans::decode_in_place>(text);
}
TEXTSCAN_UNCHECKED_READS char *decode_in_place_strict(char *text) noexcept {
  return call_first_usable<&Scans::decode_in_place_strict>(text);
}
TEXTSCAN_UNCHECKED_READS int cut_all(char *text, char delim, char **pieces, int max) noexcept {
  return call_first_usable<&Scans::cut_all>(text, delim, pieces, max);
}
TEXTSCAN_UNCHECKED_READS int cut_all_unquoted(char *text, char delim, char **pieces,
                                              int max) noexcept {
  return call_first_usable<&Scans::cut_all_unquoted>(text, delim, pieces, max);
}
TEXTSCAN_UNCHECKED_READS int cut_tokens(char **cursor, char delim, char **tokens,
                                        int max) noexcept {
  return call_first_usable<&Scans::cut_tokens>(cursor, delim, tokens, max);
}
TEXTSCAN_UNCHECKED_READS textscan_detail_block block_stops(const char *p, char delim, int kind,
                                                           std::uint64_t quoted) noexcept {
  return call_first_usable<&Scans::block_stops>(p, delim, kind, quoted);
}
TEXTSCAN_UNCHECKED_READS textscan_detail_cuts window_cuts(const char *p, char delim, int kind,
                                                          std::uint64_t quoted) noexcept {
  return call_first_usable<&Scans::window_cuts>(p, delim, kind, quoted);
}

#endif

}  // namespace textscan_detail
