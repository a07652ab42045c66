// The vector types of x86, which own their loads, stores, selects and
// shuffles: Sse2, which every x86-64 processor runs; Ssse3, which adds the
// byte shuffle (PSHUFB) that the compacting form decoders need; and Avx2,
// 32 bytes wide, which takes Ssse3 for its 16-byte steps. x86/sse2.cc,
// x86/ssse3.cc and x86/avx2.cc scan with them. Each file that includes
// this one builds its own copy, for its own instruction set (the byte
// selects blend where SSE4.1 is there; Avx2 exists where AVX2 is), with
// internal linkage.
#ifndef TEXTSCAN_X86_VECTORS_H_
#define TEXTSCAN_X86_VECTORS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan.h"

#ifdef TEXTSCAN_SSE2
#include <emmintrin.h>
#ifdef __SSSE3__
#include <tmmintrin.h>
#endif
#ifdef __SSE4_1__
#include <smmintrin.h>
#endif
#ifdef __AVX2__
#include <immintrin.h>
#endif

// g++ 12 takes the mask bytes of its byte blends (PBLENDVB) as plain char,
// so that with -funsigned-char no mask byte counts as set; such builds
// select with AND and OR instead.
#if defined(__SSE4_1__) && !(defined(__CHAR_UNSIGNED__) && !defined(__clang__))
#define TEXTSCAN_BLENDS_BYTES 1
#endif

namespace textscan_detail {
namespace {

#ifndef __POPCNT__
// The number of set bits of each byte value, for processors without
// POPCNT: not every SSE2 or SSSE3 one has it, and the compiler's fallback
// is a call into its runtime library.
struct BitCounts {
  unsigned char of[256];
};

constexpr BitCounts make_bit_counts() {
  BitCounts t{};
  for (unsigned m = 0; m < 256; ++m) t.of[m] = static_cast<unsigned char>((m & 1u) + t.of[m >> 1]);
  return t;
}

constexpr BitCounts kBitCounts = make_bit_counts();
#endif

struct Sse2 {
  using reg = __m128i;
  using Narrow = Sse2;  // the 16-byte type of the decoders' steps
  static constexpr std::size_t kWidth = 16;
  TEXTSCAN_UNCHECKED_READS static reg load(const char *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  }
  TEXTSCAN_UNCHECKED_READS static void store(char *p, reg x) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), x);
  }
  // Whether select() takes three instructions.
#ifdef TEXTSCAN_BLENDS_BYTES
  static constexpr bool kSelectsByMasks = false;
#else
  static constexpr bool kSelectsByMasks = true;
#endif
  // The bytes of `a` where `mask` is all ones, of `b` elsewhere.
  TEXTSCAN_UNCHECKED_READS static reg select(reg mask, reg a, reg b) {
#ifdef TEXTSCAN_BLENDS_BYTES
    return _mm_blendv_epi8(b, a, mask);
#else
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
#endif
  }
  TEXTSCAN_UNCHECKED_READS static reg zero() { return _mm_setzero_si128(); }
  TEXTSCAN_UNCHECKED_READS static reg splat(char c) { return _mm_set1_epi8(c); }
  TEXTSCAN_UNCHECKED_READS static reg eq(reg a, reg b) { return _mm_cmpeq_epi8(a, b); }
  // All ones where the byte of `a` is greater than that of `b`, both signed.
  TEXTSCAN_UNCHECKED_READS static reg greater(reg a, reg b) { return _mm_cmpgt_epi8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg or_(reg a, reg b) { return _mm_or_si128(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg and_(reg a, reg b) { return _mm_and_si128(a, b); }
  // a & ~b
  TEXTSCAN_UNCHECKED_READS static reg and_not(reg a, reg b) { return _mm_andnot_si128(b, a); }
  TEXTSCAN_UNCHECKED_READS static reg xor_(reg a, reg b) { return _mm_xor_si128(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg min(reg a, reg b) { return _mm_min_epu8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg add(reg a, reg b) { return _mm_add_epi8(a, b); }
  // Unsigned, saturated at 255.
  TEXTSCAN_UNCHECKED_READS static reg add_saturated(reg a, reg b) { return _mm_adds_epu8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg sub(reg a, reg b) { return _mm_sub_epi8(a, b); }
  // All ones where the top bit of a byte is set.
  TEXTSCAN_UNCHECKED_READS static reg top_bit_set(reg a) {
    return _mm_cmpgt_epi8(_mm_setzero_si128(), a);
  }
  // Each byte times 16, modulo 256. x86 shifts 16-bit lanes: the bits a
  // byte takes from its neighbour are cleared with `high_nibble`, 0xF0 in
  // every byte, which the decoders keep in a register.
  TEXTSCAN_UNCHECKED_READS static reg times_16(reg a, reg high_nibble) {
    return _mm_and_si128(_mm_slli_epi16(a, 4), high_nibble);
  }
  // Bytes n to 15 of `a`, then bytes 0 to n - 1 of `b`.
  template <int n>
  TEXTSCAN_UNCHECKED_READS static reg shift_in(reg a, reg b) {
#ifdef __SSSE3__
    return _mm_alignr_epi8(b, a, n);
#else
    return _mm_or_si128(_mm_srli_si128(a, n), _mm_slli_si128(b, 16 - n));
#endif
  }
  TEXTSCAN_UNCHECKED_READS static std::uint32_t bits(reg a) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(a));
  }
  // The sum of the 16 bytes, taken as unsigned.
  TEXTSCAN_UNCHECKED_READS static std::size_t sum(reg a) {
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(halves), _mm_sad_epu8(a, zero()));
    return static_cast<std::size_t>(halves[0] + halves[1]);
  }
  // The number of set bits of a mask of 16 bits: POPCNT where the build has
  // it, the table otherwise.
  TEXTSCAN_UNCHECKED_READS static unsigned count16(unsigned m) {
#ifdef __POPCNT__
    return static_cast<unsigned>(__builtin_popcount(m));
#else
    return kBitCounts.of[m & 0xFFu] + kBitCounts.of[m >> 8 & 0xFFu];
#endif
  }
  // The number of set bits of 64, added up in place: the table would take
  // eight looks, and POPCNT is not there (BitCounts).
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
  // `a`, which the compiler must then take as unknown: GCC builds a
  // constant again at each use (two instructions) rather than keep it in a
  // register across a loop, and keeps one that it cannot see through.
  TEXTSCAN_UNCHECKED_READS static reg hold(reg a) {
#if defined(__GNUC__) && !defined(__clang__)
    __asm__("" : "+x"(a));
#endif
    return a;
  }
};

#ifdef __SSSE3__
// SSE2 and the byte shuffle: the register type of the compacting decoders,
// whose 16-byte steps it also serves on AVX2 (Narrow).
struct Ssse3 : Sse2 {
  using Narrow = Ssse3;
  // Byte i of the result is byte idx[i] of `x`, or zero where the top bit
  // of idx[i] is set. The decoders' indices are below 16 or have that bit.
  TEXTSCAN_UNCHECKED_READS static reg shuffle16(reg x, reg idx) { return _mm_shuffle_epi8(x, idx); }
  // The 16-byte groups of a register: here the register itself.
  TEXTSCAN_UNCHECKED_READS static reg group16(reg x, unsigned) { return x; }
  TEXTSCAN_UNCHECKED_READS static reg join16(const reg (&groups)[1]) { return groups[0]; }
  // The 8 bytes at `low`, then the 8 at `high`.
  TEXTSCAN_UNCHECKED_READS static reg load_halves(const void *low, const void *high) {
    const __m128 first = _mm_castsi128_ps(_mm_loadl_epi64(static_cast<const __m128i *>(low)));
    return _mm_castps_si128(_mm_loadh_pi(first, static_cast<const __m64 *>(high)));
  }
  // Stores the first 8 bytes of `x`, and the last 8.
  TEXTSCAN_UNCHECKED_READS static void store8(char *p, reg x) {
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), x);
  }
  TEXTSCAN_UNCHECKED_READS static void store8_high(char *p, reg x) {
    _mm_storeh_pi(reinterpret_cast<__m64 *>(p), _mm_castsi128_ps(x));
  }
  // The first 4 bytes of `x`.
  TEXTSCAN_UNCHECKED_READS static std::uint32_t first4(reg x) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
  }
};
#endif

#ifdef __AVX2__
// With the carry-less multiply (PCLMULQDQ), POPCNT and BMI that every
// processor with AVX2 has, which x86/avx2.cc is built for.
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
  // Whether select() takes three instructions, as for Sse2.
#ifdef TEXTSCAN_BLENDS_BYTES
  static constexpr bool kSelectsByMasks = false;
#else
  static constexpr bool kSelectsByMasks = true;
#endif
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
  // each half of 16, so the half across the middle is put together first,
  // and from n = 16 on that half is the one aligned in front of `b`.
  template <int n>
  TEXTSCAN_UNCHECKED_READS static reg shift_in(reg a, reg b) {
    const reg middle = _mm256_permute2x128_si256(a, b, 0x21);
    if constexpr (n < 16) {
      return _mm256_alignr_epi8(middle, a, n);
    } else {
      return _mm256_alignr_epi8(b, middle, n - 16);
    }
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
  // The number of set bits of a mask of 16 bits.
  TEXTSCAN_UNCHECKED_READS static unsigned count16(unsigned m) {
    return static_cast<unsigned>(__builtin_popcount(m));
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
#endif

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_SSE2
#endif  // TEXTSCAN_X86_VECTORS_H_
