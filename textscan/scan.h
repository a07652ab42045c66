// The seam between the routines and the scans that do their work. Each
// scan has
// - a dispatching name (find_either(), count_to_end(), cut_unquoted(),
//   decode_in_place(), ...), which the routines call; variants.cc binds it
//   to a variant from the table of variants.h: by an ifunc at load time
//   where the platform has them, else by a choice at each call;
// - a byte loop (*_bytewise, bytewise.cc), which defines what the scan
//   answers, which every platform can use and which runs under valgrind;
// - vector variants (*_sse2, *_ssse3, *_avx2 in x86/, *_neon in arm/),
//   each the kernels of generic/ over its folder's vector type, which give
//   exactly the byte loop's answers.
// Every name is hidden: the shared library exports the routines and
// nothing else, and its own calls go straight to the scans.
#ifndef TEXTSCAN_SCAN_H_
#define TEXTSCAN_SCAN_H_

#include <climits>
#include <cstddef>
#include <cstdint>

#include <textscan/textscan.hpp>

#include "platform.h"

namespace textscan_detail {

// The first character at or after `p` that is `a`, `b` or the terminating
// NUL.
const char *find_either(const char *p, char a, char b) noexcept;
const char *find_either_bytewise(const char *p, char a, char b) noexcept;

// The number of characters equal to `c`, which must not be '\0', from `p`
// to the terminating NUL, or INT_MAX when there are more: count_char()'s
// answer, so that it can hand the call on.
int count_to_end(const char *p, char c) noexcept;
int count_to_end_bytewise(const char *p, char c) noexcept;

// Cuts `text` at its first `delim` outside the double-quoted sections, as
// split_at_unquoted() does: a NUL over it, and the character behind it
// returned; or nullptr where the terminating NUL comes first (also where
// it ends a section that is never closed). `delim` must be neither '"'
// nor '\0'. The cut is the scan's own, so that split_at_unquoted() hands
// its call on to it.
char *cut_unquoted(char *text, char delim) noexcept;
char *cut_unquoted_bytewise(char *text, char delim) noexcept;

// Decodes the form-encoded text at `text` in place and ends it with its
// NUL, as form_decode() does, and returns the address of that NUL:
// form_decode() and form_decode_end() hand their call on to it. Every byte
// it writes is final: a decoded byte at its place. Up to the first '+' or
// '%' the text stays as it is: a scan that reads it is faster than a
// decoder that copies it onto itself, and a text with nothing to decode is
// not written at all.
char *decode_in_place(char *text) noexcept;
char *decode_in_place_bytewise(char *text) noexcept;

// The same by the web's rules, as form_decode_strict(): a '%' decodes only
// where two hexadecimal digits follow it, and stays as it is otherwise.
char *decode_in_place_strict(char *text) noexcept;
char *decode_in_place_strict_bytewise(char *text) noexcept;

// The byte loop of decode_in_place_bytewise(), from the character at `r` on,
// writing at `w`, which must not lie behind `r`: the vector variants finish
// with it where they cannot go on. Returns where the NUL goes.
char *decode_rest_bytewise(const char *r, char *w) noexcept;
// The same for decode_in_place_strict_bytewise().
char *decode_rest_strict_bytewise(const char *r, char *w) noexcept;

// The bulk cuts, each as a walk of its single routine would make them:
// cut_all() as split_all(), cut_all_unquoted() as split_all_unquoted() and
// cut_tokens() as next_tokens(). The routines check their arguments and
// hand their call on: `text` and `*cursor` are not null, `max` is at least
// 1 (2 for the splits), and the splits' `delim` is not '\0' (nor '"' for
// cut_all_unquoted()); cut_tokens() takes '\0' too, whose token is the
// rest of the text.
int cut_all(char *text, char delim, char **pieces, int max) noexcept;
int cut_all_bytewise(char *text, char delim, char **pieces, int max) noexcept;
int cut_all_unquoted(char *text, char delim, char **pieces, int max) noexcept;
int cut_all_unquoted_bytewise(char *text, char delim, char **pieces, int max) noexcept;
int cut_tokens(char **cursor, char delim, char **tokens, int max) noexcept;
int cut_tokens_bytewise(char **cursor, char delim, char **tokens, int max) noexcept;

// The masks of the aligned 64-byte block that holds `p`, from `p` on, that
// the ranges of textscan.hpp walk, as textscan_detail_block_stops() gives
// them (textscan.hpp says what they hold), which hands its call on. It
// writes nothing.
textscan_detail_block block_stops(const char *p, char delim, int kind,
                                  std::uint64_t quoted) noexcept;
textscan_detail_block block_stops_bytewise(const char *p, char delim, int kind,
                                           std::uint64_t quoted) noexcept;

// The cuts of the 64 bytes from `p` that pieces() and fields() walk, as
// textscan_detail_window_cuts() gives them (textscan.hpp says what they
// hold), which hands its call on. It writes nothing.
textscan_detail_cuts window_cuts(const char *p, char delim, int kind, std::uint64_t quoted) noexcept;
textscan_detail_cuts window_cuts_bytewise(const char *p, char delim, int kind,
                                          std::uint64_t quoted) noexcept;

// The scans of each vector variant: those of the build's instruction
// sets, defined in x86/<variant>.cc and arm/neon.cc.
#define TEXTSCAN_DECLARE_VARIANT(variant)                                                  \
  const char *find_either_##variant(const char *p, char a, char b) noexcept;               \
  int count_to_end_##variant(const char *p, char c) noexcept;                              \
  char *cut_unquoted_##variant(char *text, char delim) noexcept;                           \
  char *decode_in_place_##variant(char *text) noexcept;                                    \
  char *decode_in_place_strict_##variant(char *text) noexcept;                             \
  int cut_all_##variant(char *text, char delim, char **pieces, int max) noexcept;          \
  int cut_all_unquoted_##variant(char *text, char delim, char **pieces, int max) noexcept; \
  int cut_tokens_##variant(char **cursor, char delim, char **tokens, int max) noexcept;    \
  textscan_detail_block block_stops_##variant(const char *p, char delim, int kind,         \
                                              std::uint64_t quoted) noexcept;              \
  textscan_detail_cuts window_cuts_##variant(const char *p, char delim, int kind,          \
                                             std::uint64_t quoted) noexcept;
#ifdef TEXTSCAN_SSE2
TEXTSCAN_DECLARE_VARIANT(sse2)
#endif
#ifdef TEXTSCAN_SSSE3
TEXTSCAN_DECLARE_VARIANT(ssse3)
#endif
#ifdef TEXTSCAN_AVX2
TEXTSCAN_DECLARE_VARIANT(avx2)
#endif
#ifdef TEXTSCAN_NEON
TEXTSCAN_DECLARE_VARIANT(neon)
#endif
#undef TEXTSCAN_DECLARE_VARIANT

// The cut of `text` at `found`, a delimiter or its terminating NUL: a NUL
// over the delimiter and the character behind it, or nullptr at the NUL.
// The one helper of the vector variants that the sanitizers still check
// (it has no TEXTSCAN_UNCHECKED_READS): it reads and writes one byte of
// the text, and the cut stays checked wherever it is made.
static inline char *cut_at(char *text, const char *found) noexcept {
  char *p = text + (found - text);
  if (*p == '\0') return nullptr;
  *p = '\0';
  return p + 1;
}

// A count as count_char() returns it: INT_MAX for one that does not fit.
static inline int saturated(std::size_t n) noexcept {
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

}  // namespace textscan_detail

#endif  // TEXTSCAN_SCAN_H_
