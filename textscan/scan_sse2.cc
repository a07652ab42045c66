// The vector scans on SSE2, which every x86-64 processor has.
#include "scan.h"

#ifdef TEXTSCAN_SSE2
#include "decode_simd.h"
#include "decode_strict_simd.h"
#include "scan_simd.h"

namespace textscan_detail {
namespace {

struct Sse2 {
  using reg = __m128i;
  static constexpr std::size_t kWidth = 16;
  TEXTSCAN_UNCHECKED_READS static reg load(const char *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  }
  TEXTSCAN_UNCHECKED_READS static void store(char *p, reg x) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), x);
  }
  // The bytes of `a` where `mask` is all ones, of `b` elsewhere.
  TEXTSCAN_UNCHECKED_READS static reg select(reg mask, reg a, reg b) {
    return select16(mask, a, b);
  }
  TEXTSCAN_UNCHECKED_READS static reg zero() { return _mm_setzero_si128(); }
  TEXTSCAN_UNCHECKED_READS static reg splat(char c) { return _mm_set1_epi8(c); }
  TEXTSCAN_UNCHECKED_READS static reg eq(reg a, reg b) { return _mm_cmpeq_epi8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg or_(reg a, reg b) { return _mm_or_si128(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg xor_(reg a, reg b) { return _mm_xor_si128(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg min(reg a, reg b) { return _mm_min_epu8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg sub(reg a, reg b) { return _mm_sub_epi8(a, b); }
  TEXTSCAN_UNCHECKED_READS static std::uint32_t bits(reg a) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(a));
  }
  // The sum of the 16 bytes, taken as unsigned.
  TEXTSCAN_UNCHECKED_READS static std::size_t sum(reg a) {
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(halves), _mm_sad_epu8(a, zero()));
    return static_cast<std::size_t>(halves[0] + halves[1]);
  }
  // Not every SSE2 processor has POPCNT, and the compiler's fallback is a
  // call into its runtime library: the bits are added up in place.
  TEXTSCAN_UNCHECKED_READS static std::size_t popcount(std::uint64_t m) {
    m -= (m >> 1) & 0x5555555555555555u;
    m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<std::size_t>((m * 0x0101010101010101u) >> 56);
  }
  // Bit i of the result is the XOR of bits 0 to i of `m`.
  TEXTSCAN_UNCHECKED_READS static std::uint64_t prefix_xor(std::uint64_t m) {
    for (unsigned shift = 1; shift < 64; shift *= 2) m ^= m << shift;
    return m;
  }
};

}  // namespace

TEXTSCAN_UNCHECKED_READS const char *find_either_sse2(const char *p, char a, char b) noexcept {
  return find_either<Sse2>(p, a, b);
}

TEXTSCAN_UNCHECKED_READS int count_to_end_sse2(const char *p, char c) noexcept {
  return saturated(count_to_end<Sse2>(p, c));
}

TEXTSCAN_UNCHECKED_READS char *cut_unquoted_sse2(char *text, char delim) noexcept {
  return cut_at(text, find_unquoted<Sse2>(text, delim));
}

TEXTSCAN_UNCHECKED_READS char *decode_form_sse2(char *text) noexcept {
  char *first = first_to_decode<Sse2>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_copying<Sse2>>(first);
}

TEXTSCAN_UNCHECKED_READS char *decode_form_strict_sse2(char *text) noexcept {
  char *first = first_to_decode<Sse2>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_strict_runs<Sse2>>(first);
}

TEXTSCAN_UNCHECKED_READS int cut_all_sse2(char *text, char delim, char **pieces, int max) noexcept {
  return cut_all_plain(text, delim, pieces, max);
}

TEXTSCAN_UNCHECKED_READS int cut_all_unquoted_sse2(char *text, char delim, char **pieces,
                                               int max) noexcept {
  return cut_all_unquoted_plain(text, delim, pieces, max);
}

TEXTSCAN_UNCHECKED_READS int cut_tokens_sse2(char **cursor, char delim, char **tokens,
                                         int max) noexcept {
  return cut_tokens_plain(cursor, delim, tokens, max);
}

}  // namespace textscan_detail
#endif
