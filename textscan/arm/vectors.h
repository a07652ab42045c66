// The vector type of arm64, NEON, which every arm64 processor has, and
// which owns its loads, stores, selects and shuffles (TBL): arm/neon.cc
// scans with it.
#ifndef TEXTSCAN_ARM_VECTORS_H_
#define TEXTSCAN_ARM_VECTORS_H_

#include <cstddef>
#include <cstdint>

#include "scan.h"

#ifdef TEXTSCAN_NEON
#include <arm_neon.h>

namespace textscan_detail {
namespace {

struct Neon {
  using reg = uint8x16_t;
  using Narrow = Neon;  // the 16-byte type of the decoders' steps
  static constexpr std::size_t kWidth = 16;
  TEXTSCAN_UNCHECKED_READS static reg load(const char *p) {
    return vld1q_u8(reinterpret_cast<const std::uint8_t *>(p));
  }
  TEXTSCAN_UNCHECKED_READS static void store(char *p, reg x) {
    vst1q_u8(reinterpret_cast<std::uint8_t *>(p), x);
  }
  // The bytes of `a` where `mask` is all ones, of `b` elsewhere.
  TEXTSCAN_UNCHECKED_READS static reg select(reg mask, reg a, reg b) {
    return vbslq_u8(mask, a, b);
  }
  TEXTSCAN_UNCHECKED_READS static reg zero() { return vdupq_n_u8(0); }
  TEXTSCAN_UNCHECKED_READS static reg splat(char c) {
    return vdupq_n_u8(static_cast<std::uint8_t>(c));
  }
  TEXTSCAN_UNCHECKED_READS static reg eq(reg a, reg b) { return vceqq_u8(a, b); }
  // All ones where the byte of `a` is greater than that of `b`, both signed.
  TEXTSCAN_UNCHECKED_READS static reg greater(reg a, reg b) {
    return vcgtq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b));
  }
  TEXTSCAN_UNCHECKED_READS static reg or_(reg a, reg b) { return vorrq_u8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg and_(reg a, reg b) { return vandq_u8(a, b); }
  // a & ~b
  TEXTSCAN_UNCHECKED_READS static reg and_not(reg a, reg b) { return vbicq_u8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg xor_(reg a, reg b) { return veorq_u8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg min(reg a, reg b) { return vminq_u8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg add(reg a, reg b) { return vaddq_u8(a, b); }
  // Unsigned, saturated at 255.
  TEXTSCAN_UNCHECKED_READS static reg add_saturated(reg a, reg b) { return vqaddq_u8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg sub(reg a, reg b) { return vsubq_u8(a, b); }
  // All ones where the top bit of a byte is set.
  TEXTSCAN_UNCHECKED_READS static reg top_bit_set(reg a) {
    return vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(a), 7));
  }
  // Each byte times 16, modulo 256: NEON shifts bytes, and needs no mask.
  TEXTSCAN_UNCHECKED_READS static reg times_16(reg a, reg) { return vshlq_n_u8(a, 4); }
  // Bytes n to 15 of `a`, then bytes 0 to n - 1 of `b`.
  template <int n>
  TEXTSCAN_UNCHECKED_READS static reg shift_in(reg a, reg b) { return vextq_u8(a, b, n); }
  // Byte i of the result is byte idx[i] of `x`, or zero where idx[i] is 16
  // or more (TBL), as the decoders' indices with the top bit set are.
  TEXTSCAN_UNCHECKED_READS static reg shuffle16(reg x, reg idx) { return vqtbl1q_u8(x, idx); }
  // The 16-byte groups of a register: here the register itself.
  TEXTSCAN_UNCHECKED_READS static reg group16(reg x, unsigned) { return x; }
  TEXTSCAN_UNCHECKED_READS static reg join16(const reg (&groups)[1]) { return groups[0]; }
  // The 8 bytes at `low`, then the 8 at `high`.
  TEXTSCAN_UNCHECKED_READS static reg load_halves(const void *low, const void *high) {
    return vcombine_u8(vld1_u8(static_cast<const std::uint8_t *>(low)),
                       vld1_u8(static_cast<const std::uint8_t *>(high)));
  }
  // Stores the first 8 bytes of `x`, and the last 8.
  TEXTSCAN_UNCHECKED_READS static void store8(char *p, reg x) {
    vst1_u8(reinterpret_cast<std::uint8_t *>(p), vget_low_u8(x));
  }
  TEXTSCAN_UNCHECKED_READS static void store8_high(char *p, reg x) {
    vst1_u8(reinterpret_cast<std::uint8_t *>(p), vget_high_u8(x));
  }
  // The first 4 bytes of `x`.
  TEXTSCAN_UNCHECKED_READS static std::uint32_t first4(reg x) {
    return vgetq_lane_u32(vreinterpretq_u32_u8(x), 0);
  }
  // `a`, which the compiler must then take as unknown, as Sse2::hold().
  TEXTSCAN_UNCHECKED_READS static reg hold(reg a) {
#if defined(__GNUC__) && !defined(__clang__)
    __asm__("" : "+w"(a));
#endif
    return a;
  }
  // NEON has no byte mask instruction. Each byte of a comparison, all ones
  // or zero, keeps the one bit of its place in its half, and the bytes of
  // each half are added up: three pairwise additions leave the low half's
  // sum in byte 0 and the high half's in byte 1.
  TEXTSCAN_UNCHECKED_READS static std::uint32_t bits(reg a) {
    const reg place = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    reg sums = vandq_u8(a, place);
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    return vgetq_lane_u16(vreinterpretq_u16_u8(sums), 0);
  }
  // The sum of the 16 bytes, taken as unsigned.
  TEXTSCAN_UNCHECKED_READS static std::size_t sum(reg a) { return vaddlvq_u8(a); }
  TEXTSCAN_UNCHECKED_READS static std::size_t popcount(std::uint64_t m) {
    return vaddv_u8(vcnt_u8(vcreate_u8(m)));
  }
  // The number of set bits of a mask of 16 bits.
  TEXTSCAN_UNCHECKED_READS static unsigned count16(unsigned m) {
    return static_cast<unsigned>(__builtin_popcount(m));
  }
  // Bit i of the result is the XOR of bits 0 to i of `m`. The carry-less
  // multiply (PMULL) belongs to the cryptographic extension, which not every
  // arm64 processor has: shifts.
  TEXTSCAN_UNCHECKED_READS static std::uint64_t prefix_xor(std::uint64_t m) {
    for (unsigned shift = 1; shift < 64; shift *= 2) m ^= m << shift;
    return m;
  }
};

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_NEON
#endif  // TEXTSCAN_ARM_VECTORS_H_
