// The search for a delimiter or the end of the text that split_at() and
// next_token() make inline: a look at the first 16 characters with one
// load, for the short tokens that most texts hold, and then one search of
// the whole text.
#ifndef TEXTSCAN_FIRST_LOOK_H_
#define TEXTSCAN_FIRST_LOOK_H_

#include <cstdint>
#include <cstring>

#include "platform.h"
#include "scan.h"

namespace textscan_detail {

// The first character at or after `p` that is `c` or the terminating NUL:
// one search, so the C library's scan does it where it has one. Where it
// has no strchrnul() but the build has a vector scan (Windows, whose C
// library searches a byte at a time), the vector scan does it.
static inline const char *find_or_end(const char *p, char c) noexcept {
#if defined(TEXTSCAN_HAVE_STRCHRNUL)
  return strchrnul(p, c);
#elif defined(TEXTSCAN_SSE2) || defined(TEXTSCAN_NEON)
  return find_either(p, c, c);
#else
  // strchr() finds the terminating NUL itself when `c` is '\0'.
  const char *found = std::strchr(p, c);
  return found != nullptr ? found : p + std::strlen(p);
#endif
}

// A look at the 16 characters at `p` with one load, which gives up after
// them: the first of them that is `c` or NUL, or nullptr when none is or
// when the 16 bytes reach into the next page, which the text may not
// touch. The bytes behind the NUL that the load reads decide nothing.
#ifdef TEXTSCAN_SSE2
// Internal linkage, as for everything that x86/avx2.cc sees inline: no
// copy built for AVX2 can stand in for another file's.
TEXTSCAN_UNCHECKED_READS static inline const char *find_or_end_within_16(const char *p,
                                                                         char c) noexcept {
  if (!fits_page(p, 16)) return nullptr;
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  const __m128i hit =
      _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(c)), _mm_cmpeq_epi8(x, _mm_setzero_si128()));
  const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit));
  return bits != 0 ? p + static_cast<unsigned>(__builtin_ctz(bits)) : nullptr;
}
#elif defined(TEXTSCAN_NEON)
TEXTSCAN_UNCHECKED_READS static inline const char *find_or_end_within_16(const char *p,
                                                                         char c) noexcept {
  if (!fits_page(p, 16)) return nullptr;
  const uint8x16_t x = vld1q_u8(reinterpret_cast<const std::uint8_t *>(p));
  const uint8x16_t hit =
      vorrq_u8(vceqq_u8(x, vdupq_n_u8(static_cast<std::uint8_t>(c))), vceqzq_u8(x));
  // NEON has no byte mask: narrowing each 16-bit lane shifted by 4 leaves
  // four bits for each byte, in order.
  const std::uint64_t nibbles =
      vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(hit), 4)), 0);
  return nibbles != 0 ? p + static_cast<unsigned>(__builtin_ctzll(nibbles)) / 4 : nullptr;
}
#else
static inline const char *find_or_end_within_16(const char *, char) noexcept { return nullptr; }
#endif

// find_or_end() for a text that is often short: its first 16 characters
// are looked at here with one load (find_or_end_within_16()), so that a
// short text takes no call. Where they do not answer, the C library's
// scan starts again at `p`, which measures faster than starting it behind
// them.
static inline const char *find_or_end_16_first(const char *p, char c) noexcept {
  const char *end = find_or_end_within_16(p, c);
  return end != nullptr ? end : find_or_end(p, c);
}

}  // namespace textscan_detail

#endif  // TEXTSCAN_FIRST_LOOK_H_
