// The vector scans on AVX2, with the carry-less multiply (PCLMULQDQ),
// POPCNT and BMI that every processor with AVX2 has. This file alone is
// built for those instructions, and holds nothing with external linkage
// but its functions, so no such code can stand in for an inline function
// of another file; cpu_runs_avx2() (scan.cc) tells whether the processor
// runs it.
#include "scan.h"

#if defined(TEXTSCAN_AVX2) && defined(__AVX2__)
#include <immintrin.h>

#include "generic/cuts.h"
#include "generic/decode.h"
#include "generic/decode_strict.h"
#include "generic/scans.h"
#include "x86/vectors.h"

namespace textscan_detail {
namespace {

struct Avx2 {
  using reg = __m256i;
  // The 16-byte type of the decoders' steps through chunks and of their
  // output.
  using Narrow = Ssse3;
  static constexpr std::size_t kWidth = 32;
  TEXTSCAN_UNCHECKED_READS static reg load(const char *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
  }
  TEXTSCAN_UNCHECKED_READS static void store(char *p, reg x) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), x);
  }
  // The bytes of `a` where `mask` is all ones, of `b` elsewhere.
  TEXTSCAN_UNCHECKED_READS static reg select(reg mask, reg a, reg b) {
#ifdef TEXTSCAN_BLENDS_BYTES
    return _mm256_blendv_epi8(b, a, mask);
#else
    return _mm256_or_si256(_mm256_and_si256(mask, a), _mm256_andnot_si256(mask, b));
#endif
  }
  TEXTSCAN_UNCHECKED_READS static reg zero() { return _mm256_setzero_si256(); }
  TEXTSCAN_UNCHECKED_READS static reg splat(char c) { return _mm256_set1_epi8(c); }
  TEXTSCAN_UNCHECKED_READS static reg eq(reg a, reg b) { return _mm256_cmpeq_epi8(a, b); }
  // All ones where the byte of `a` is greater than that of `b`, both signed.
  TEXTSCAN_UNCHECKED_READS static reg greater(reg a, reg b) { return _mm256_cmpgt_epi8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg or_(reg a, reg b) { return _mm256_or_si256(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg and_(reg a, reg b) { return _mm256_and_si256(a, b); }
  // a & ~b
  TEXTSCAN_UNCHECKED_READS static reg and_not(reg a, reg b) { return _mm256_andnot_si256(b, a); }
  TEXTSCAN_UNCHECKED_READS static reg xor_(reg a, reg b) { return _mm256_xor_si256(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg min(reg a, reg b) { return _mm256_min_epu8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg add(reg a, reg b) { return _mm256_add_epi8(a, b); }
  // Unsigned, saturated at 255.
  TEXTSCAN_UNCHECKED_READS static reg add_saturated(reg a, reg b) {
    return _mm256_adds_epu8(a, b);
  }
  TEXTSCAN_UNCHECKED_READS static reg sub(reg a, reg b) { return _mm256_sub_epi8(a, b); }
  // All ones where the top bit of a byte is set.
  TEXTSCAN_UNCHECKED_READS static reg top_bit_set(reg a) {
    return _mm256_cmpgt_epi8(_mm256_setzero_si256(), a);
  }
  // Each byte times 16, modulo 256, as Sse2::times_16().
  TEXTSCAN_UNCHECKED_READS static reg times_16(reg a, reg high_nibble) {
    return _mm256_and_si256(_mm256_slli_epi16(a, 4), high_nibble);
  }
  // Bytes n to 31 of `a`, then bytes 0 to n - 1 of `b`: AVX2 aligns within
  // each half of 16, so the half across the middle is put together first.
  template <int n>
  TEXTSCAN_UNCHECKED_READS static reg shift_in(reg a, reg b) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(a, b, 0x21), a, n);
  }
  // The shuffle of each half of 16 bytes by the indices of that half, as
  // Ssse3::shuffle16().
  TEXTSCAN_UNCHECKED_READS static reg shuffle16(reg x, reg idx) {
    return _mm256_shuffle_epi8(x, idx);
  }
  // Half `i` of the register, and a register of two halves.
  TEXTSCAN_UNCHECKED_READS static __m128i group16(reg x, unsigned i) {
    return i == 0 ? _mm256_castsi256_si128(x) : _mm256_extracti128_si256(x, 1);
  }
  TEXTSCAN_UNCHECKED_READS static reg join16(const __m128i (&halves)[2]) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(halves[0]), halves[1], 1);
  }
  TEXTSCAN_UNCHECKED_READS static std::uint32_t bits(reg a) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(a));
  }
  // The sum of the 32 bytes, taken as unsigned.
  TEXTSCAN_UNCHECKED_READS static std::size_t sum(reg a) {
    alignas(32) std::uint64_t quarters[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(quarters), _mm256_sad_epu8(a, zero()));
    return static_cast<std::size_t>(quarters[0] + quarters[1] + quarters[2] + quarters[3]);
  }
  TEXTSCAN_UNCHECKED_READS static std::size_t popcount(std::uint64_t m) {
    return static_cast<std::size_t>(__builtin_popcountll(m));
  }
  TEXTSCAN_UNCHECKED_READS static reg hold(reg a) {
#if defined(__GNUC__) && !defined(__clang__)
    __asm__("" : "+x"(a));
#endif
    return a;
  }
  // Bit i of the result is the XOR of bits 0 to i of `m`: the carry-less
  // product of `m` and all ones.
  TEXTSCAN_UNCHECKED_READS static std::uint64_t prefix_xor(std::uint64_t m) {
    const __m128i product = _mm_clmulepi64_si128(
        _mm_set_epi64x(0, static_cast<long long>(m)), _mm_set1_epi32(-1), 0);
    std::uint64_t low;
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&low), product);
    return low;
  }
};

}  // namespace

TEXTSCAN_UNCHECKED_READS const char *find_either_avx2(const char *p, char a, char b) noexcept {
  return find_either<Avx2>(p, a, b);
}

TEXTSCAN_UNCHECKED_READS int count_to_end_avx2(const char *p, char c) noexcept {
  return saturated(count_to_end<Avx2>(p, c));
}

TEXTSCAN_UNCHECKED_READS char *cut_unquoted_avx2(char *text, char delim) noexcept {
  return cut_at(text, find_unquoted<Avx2>(text, delim));
}

TEXTSCAN_UNCHECKED_READS char *decode_form_avx2(char *text) noexcept {
  char *first = first_to_decode<Avx2>(text);
  if (*first == '\0') return first;
  return decode_and_end<decode_form_compacting<Avx2>>(first);
}

TEXTSCAN_UNCHECKED_READS char *decode_form_strict_avx2(char *text) noexcept {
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
