// The vector decoders by the web's rules (decode_form_strict()), over the
// windows and helpers of decode_simd.h.
//
// Here a '%' starts an escape only where two hexadecimal digits follow it,
// and a '%' is no digit, so no escape lies inside another: the escapes of
// a window are its '%' bits where the two bits behind are digits, whatever
// the order, and every window decodes in the register. A '%' that starts
// no escape, and a '%' too near the text's NUL, are kept as they are, which
// the NUL, no digit either, makes happen by itself.
//
// The run decoder (SSE2, NEON) decodes a window in its registers and moves
// the runs between the escapes' pairs together on the stack (below). The
// compacting decoder (AVX2) takes each window as decode_simd.h's
// does and writes the same three ways, with the same page safety; the
// window that holds the NUL, also where the window at the reading position
// would reach into a page the text does not touch (then the aligned block
// in front of that page, which holds the rest of the text, its bytes in
// front of the reading position left out), is decoded whole into 64 bytes
// on the stack and copied to the text exactly. So no load reaches into a
// page that the text does not touch, and nothing is written behind the
// decoded text's NUL.
#ifndef TEXTSCAN_DECODE_STRICT_SIMD_H_
#define TEXTSCAN_DECODE_STRICT_SIMD_H_

#include <cstddef>
#include <cstdint>

#include "decode_simd.h"
#include "scan.h"
#include "scan_simd.h"

namespace textscan_detail {
namespace {

// A window is decoded up to its last two characters, where an escape may
// start that ends in the next window.
constexpr unsigned kStrictWindowAdvance = kBlock - 2;
constexpr std::uint64_t kStrictWindowChars = ~std::uint64_t{0} >> 2;

// The operations of 16-byte registers that the strict decoder needs beside
// those of V: on SSE2 and on NEON.
#if defined(TEXTSCAN_SSE2)
struct Lanes16 {
  using reg = __m128i;
  TEXTSCAN_UNCHECKED_READS static reg add(reg a, reg b) { return _mm_add_epi8(a, b); }
  // Unsigned, saturated at 255.
  TEXTSCAN_UNCHECKED_READS static reg add_saturated(reg a, reg b) { return _mm_adds_epu8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg and_(reg a, reg b) { return _mm_and_si128(a, b); }
  // a & ~b
  TEXTSCAN_UNCHECKED_READS static reg and_not(reg a, reg b) { return _mm_andnot_si128(b, a); }
  // All ones where the top bit of a byte is set.
  TEXTSCAN_UNCHECKED_READS static reg top_bit_set(reg a) {
    return _mm_cmpgt_epi8(_mm_setzero_si128(), a);
  }
  // Each byte times 16, modulo 256.
  TEXTSCAN_UNCHECKED_READS static reg times_16(reg a) {
    return _mm_and_si128(_mm_slli_epi16(a, 4), _mm_set1_epi8(static_cast<char>(0xF0)));
  }
  // Bytes n to 15 of `a`, then bytes 0 to n - 1 of `b`.
  template <int n>
  TEXTSCAN_UNCHECKED_READS static reg shift_in(reg a, reg b) {
    return _mm_or_si128(_mm_srli_si128(a, n), _mm_slli_si128(b, 16 - n));
  }
};
#elif defined(TEXTSCAN_NEON)
struct Lanes16 {
  using reg = uint8x16_t;
  TEXTSCAN_UNCHECKED_READS static reg add(reg a, reg b) { return vaddq_u8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg add_saturated(reg a, reg b) { return vqaddq_u8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg and_(reg a, reg b) { return vandq_u8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg and_not(reg a, reg b) { return vbicq_u8(a, b); }
  TEXTSCAN_UNCHECKED_READS static reg top_bit_set(reg a) {
    return vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(a), 7));
  }
  TEXTSCAN_UNCHECKED_READS static reg times_16(reg a) { return vshlq_n_u8(a, 4); }
  template <int n>
  TEXTSCAN_UNCHECKED_READS static reg shift_in(reg a, reg b) { return vextq_u8(a, b, n); }
};
#endif

#if defined(TEXTSCAN_SSE2) || defined(TEXTSCAN_NEON)
// The run decoder, for 16-byte registers without byte shuffles to compact
// with (SSE2) or where none is written yet (NEON). A window is decoded in
// place in its registers, as the compacting decoder does: each escape's
// value at its '%', a space for '+', every other byte as it is; stored on
// the stack, the runs of bytes between the escapes' pairs are moved
// together there, a run or two of 16 bytes each; and the decoded bytes are
// copied to the text exactly. So every byte written is final, and nothing
// is written where the text has not been read.
//
// The window's first 62 characters are decoded, and the pair of an escape
// among them that reaches behind the 62; the next window starts behind
// what was decoded. The window that holds the NUL is decoded to it. Near
// the end of a page, where the window would reach into a page the text
// does not touch, the byte loop takes the last characters.
template <class V>
TEXTSCAN_UNCHECKED_READS inline std::uint64_t decode_strict_in_place(const Window<V> &window,
                                                                     char *decoded) {
  using L = Lanes16;
  using reg = typename V::reg;
  constexpr std::size_t kLanes = Window<V>::kLanes;
  const reg zero_digit = V::splat('0'), case_bit = V::splat(0x20), letter_a = V::splat('a');
  const reg ten = V::splat(10), digit_room = V::splat(0x80 - 10), letter_room = V::splat(0x80 - 6);
  // As strict_digits() does on AVX2.
  reg value[kLanes + 1], not_digit[kLanes + 1];
  for (std::size_t i = 0; i < kLanes; ++i) {
    const reg x = window.lane[i];
    const reg from_0 = V::sub(x, zero_digit);
    const reg from_a = V::sub(V::or_(x, case_bit), letter_a);
    value[i] = V::min(from_0, L::add(from_a, ten));
    not_digit[i] = L::and_(L::add_saturated(from_0, digit_room), L::add_saturated(from_a, letter_room));
  }
  value[kLanes] = not_digit[kLanes] = V::zero();
  std::uint64_t escape_starts = 0;
  for (std::size_t i = 0; i < kLanes; ++i) {
    const reg x = window.lane[i];
    const reg values = L::add(L::times_16(L::template shift_in<1>(value[i], value[i + 1])),
                              L::template shift_in<2>(value[i], value[i + 1]));
    const reg not_pair = V::or_(L::template shift_in<1>(not_digit[i], not_digit[i + 1]),
                                L::template shift_in<2>(not_digit[i], not_digit[i + 1]));
    const reg escapes = L::and_not(V::eq(x, V::splat('%')), L::top_bit_set(not_pair));
    const reg spaced = V::select(V::eq(x, V::splat('+')), V::splat(' '), x);
    V::store(decoded + i * V::kWidth, V::select(escapes, values, spaced));
    escape_starts |= std::uint64_t{V::bits(escapes)} << (i * V::kWidth);
  }
  return escape_starts;
}

// Copies `n` bytes, 64 at most, from `from` to `to`, in stores that overlap
// where `n` is not a multiple of their size.
template <class Word>
TEXTSCAN_UNCHECKED_READS inline void copy_words(char *to, const char *from, unsigned n) {
  Word first, last;
  std::memcpy(&first, from, sizeof(Word));
  std::memcpy(&last, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &first, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &last, sizeof(Word));
}

template <class V>
TEXTSCAN_UNCHECKED_READS inline void copy_up_to_64(char *to, const char *from, unsigned n) {
  if (n >= 32) {
    const typename V::reg a = V::load(from), b = V::load(from + 16), c = V::load(from + n - 32),
                          d = V::load(from + n - 16);
    V::store(to, a);
    V::store(to + 16, b);
    V::store(to + n - 32, c);
    V::store(to + n - 16, d);
  } else if (n >= 16) {
    const typename V::reg a = V::load(from), b = V::load(from + n - 16);
    V::store(to, a);
    V::store(to + n - 16, b);
  } else if (n >= 8) {
    copy_words<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    copy_words<std::uint32_t>(to, from, n);
  } else {
    for (unsigned i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Decodes the window at `r`, loaded as `window`, up to its character
// `limit` (62, or the NUL's place) and the pair of an escape there that
// reaches behind it, writing at `w`. Returns how many characters it read
// and how many bytes it wrote.
struct Runs {
  unsigned read, written;
};

template <class V>
TEXTSCAN_UNCHECKED_READS inline Runs decode_strict_runs(const Window<V> &window, char *w,
                                                       unsigned limit) {
  // A run is moved in 32 bytes from its start, which reach 31 bytes behind
  // the window's.
  alignas(16) char decoded[kBlock + 32];
  alignas(16) char packed[kBlock + 32];
  std::uint64_t escape_starts =
      decode_strict_in_place(window, decoded) & ((std::uint64_t{1} << limit) - 1);
  unsigned from = 0, n = 0;
  // Each run ends at an escape's value and is moved in 32 bytes; a longer
  // one, which a text of few escapes has, in more.
  auto move_run = [&](unsigned to) {
    const unsigned length = to - from;
    for (unsigned i = 0; i < length; i += 32) {
      V::store(packed + n + i, V::load(decoded + from + i));
      V::store(packed + n + i + 16, V::load(decoded + from + i + 16));
    }
    n += length;
  };
  for (; escape_starts != 0; escape_starts &= escape_starts - 1) {
    const unsigned at = lowest(escape_starts);
    move_run(at + 1);
    from = at + 3;
  }
  if (from < limit) {
    move_run(limit);
    from = limit;
  }
  copy_up_to_64<V>(w, packed, n);
  return {from, n};
}

template <class V>
TEXTSCAN_UNCHECKED_READS char *decode_form_strict_runs(char *text) {
  const char *r = text;
  char *w = text;
  const typename V::reg nul = V::zero(), percent = V::splat('%');
  while (end_before_next_page<V>(r) == nullptr) {
    const Window<V> window(r);
    const std::uint64_t nuls = window.equal(nul);
    if (nuls != 0) return w + decode_strict_runs(window, w, lowest(nuls)).written;
    if (window.equal(percent) == 0) {
      copy_window(window, w);
      r += kBlock;
      w += kBlock;
    } else {
      const Runs runs = decode_strict_runs(window, w, kStrictWindowAdvance);
      r += runs.read;
      w += runs.written;
    }
  }
  return decode_form_strict_rest(r, w);
}
#endif

#ifdef __AVX2__

// The byte constants of the strict compacting decoder: those of the form
// decoder that it shares, and those of its digits.
struct StrictBytes {
  Bytes form;  // percent, plus, space, zero_digit, high_nibble, second_half_eight
  __m256i case_bit, letter_a, ten;
  // Added with unsigned saturation to the distance from '0' (from 'a'),
  // they set the top bit exactly where it is 10 (6) or more.
  __m256i digit_room, letter_room;
};

TEXTSCAN_UNCHECKED_READS inline StrictBytes strict_constants() {
  return {byte_constants(), _mm256_set1_epi8(0x20), _mm256_set1_epi8('a'), _mm256_set1_epi8(10),
          _mm256_set1_epi8(0x80 - 10), _mm256_set1_epi8(0x80 - 6)};
}

// The constants held in registers, for loops.
TEXTSCAN_UNCHECKED_READS inline StrictBytes held(StrictBytes c) {
  return {held(c.form), opaque(c.case_bit), opaque(c.letter_a), opaque(c.ten),
          opaque(c.digit_room), opaque(c.letter_room)};
}

// The digits of 32 bytes: each byte's value as a hexadecimal digit where it
// is one (anything where not), and a byte whose top bit is set where it is
// not. A digit's value is the smaller of its distance from '0' and 10 more
// than its distance from 'a' with the case bit set, modulo 256: each is the
// value where the byte is a digit of its kind, and the other then lies at
// 16 or above.
struct StrictDigits {
  __m256i value, not_digit;
};

TEXTSCAN_UNCHECKED_READS inline StrictDigits strict_digits(__m256i x, const StrictBytes &c) {
  const __m256i from_0 = _mm256_sub_epi8(x, c.form.zero_digit);
  const __m256i from_a = _mm256_sub_epi8(_mm256_or_si256(x, c.case_bit), c.letter_a);
  return {_mm256_min_epu8(from_0, _mm256_add_epi8(from_a, c.ten)),
          _mm256_and_si256(_mm256_adds_epu8(from_0, c.digit_room),
                           _mm256_adds_epu8(from_a, c.letter_room))};
}

// 32 bytes decoded, from their digits and those of the 32 behind them: an
// escape's value at its '%', a space for '+', every other byte as it is.
// `escapes` gets all ones where an escape starts.
TEXTSCAN_UNCHECKED_READS inline __m256i decode_strict32(__m256i x, const StrictDigits &digits,
                                                       const StrictDigits &next, __m256i &escapes,
                                                       const StrictBytes &c) {
  const __m256i values = pair_values32(digits.value, next.value, c.form);
  const __m256i across = _mm256_permute2x128_si256(digits.not_digit, next.not_digit, 0x21);
  const __m256i not_pair = _mm256_or_si256(_mm256_alignr_epi8(across, digits.not_digit, 1),
                                           _mm256_alignr_epi8(across, digits.not_digit, 2));
  escapes = _mm256_andnot_si256(_mm256_cmpgt_epi8(_mm256_setzero_si256(), not_pair),
                                _mm256_cmpeq_epi8(x, c.form.percent));
  const __m256i spaced = select32(_mm256_cmpeq_epi8(x, c.form.plus), c.form.space, x);
  return select32(escapes, values, spaced);
}

// The 64 bytes of a window decoded in place, and the bits of the escapes
// that start in it. The escapes of its last two bytes are found as if the
// window were followed by digits: the callers leave those bytes out, or the
// window holds the text's NUL, past which no escape reaches.
struct StrictWindow {
  __m256i decoded[2];
  std::uint64_t escape_starts;
};

TEXTSCAN_UNCHECKED_READS inline StrictWindow strict_window(const __m256i (&lanes)[2],
                                                          const StrictBytes &c) {
  const StrictDigits first = strict_digits(lanes[0], c), second = strict_digits(lanes[1], c);
  const StrictDigits after = {_mm256_setzero_si256(), _mm256_setzero_si256()};
  StrictWindow s;
  __m256i escapes[2];
  s.decoded[0] = decode_strict32(lanes[0], first, second, escapes[0], c);
  s.decoded[1] = decode_strict32(lanes[1], second, after, escapes[1], c);
  s.escape_starts = static_cast<std::uint32_t>(_mm256_movemask_epi8(escapes[0])) |
                    std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(escapes[1]))}
                        << 32;
  return s;
}

// The bytes of a window decoded in place at the set bits of `kept`,
// compacted in its four 16s.
TEXTSCAN_UNCHECKED_READS inline Decoded compacted_window(const __m256i (&decoded)[2],
                                                        std::uint64_t kept, const Bytes &c) {
  Decoded d;
  for (unsigned i = 0; i < 2; ++i) {
    const auto half_kept = static_cast<std::uint32_t>(kept >> (32 * i));
    const __m256i compacted = compact32(decoded[i], half_kept, c);
    d.bytes[2 * i] = _mm256_castsi256_si128(compacted);
    d.bytes[2 * i + 1] = _mm256_extracti128_si256(compacted, 1);
    d.count[2 * i] = static_cast<unsigned>(__builtin_popcount(half_kept & 0xFFFFu));
    d.count[2 * i + 1] = static_cast<unsigned>(__builtin_popcount(half_kept >> 16));
  }
  return d;
}

// A window's first 62 characters decoded and compacted. The digits of an
// escape there that lie behind the 62 are carried over to the next window.
TEXTSCAN_UNCHECKED_READS inline Decoded decoded_strict_window(const __m256i (&lanes)[2],
                                                             unsigned &carried,
                                                             const StrictBytes &c) {
  const StrictWindow s = strict_window(lanes, c);
  const std::uint64_t escape_starts = s.escape_starts & kStrictWindowChars;
  const std::uint64_t pair_digits = escape_starts << 1 | escape_starts << 2 | carried;
  carried = static_cast<unsigned>(pair_digits >> kStrictWindowAdvance);
  return compacted_window(s.decoded, kStrictWindowChars & ~pair_digits, c.form);
}

// Decodes the characters of the block loaded into `lanes` from bit `from`
// to the NUL at bit `length`, the digits `carried` at `from` passed over,
// into 64 bytes on the stack, copied to `w` exactly. Returns the end of
// what it wrote.
TEXTSCAN_UNCHECKED_READS inline char *decode_strict_last(char *w, const __m256i (&lanes)[2],
                                                        unsigned from, unsigned length,
                                                        unsigned carried, const StrictBytes &c) {
  const std::uint64_t text = ((std::uint64_t{1} << length) - 1) & ~((std::uint64_t{1} << from) - 1);
  const StrictWindow s = strict_window(lanes, c);
  const std::uint64_t escape_starts = s.escape_starts & text;
  const std::uint64_t pair_digits =
      escape_starts << 1 | escape_starts << 2 | std::uint64_t{carried} << from;
  const Decoded d = compacted_window(s.decoded, text & ~pair_digits, c.form);
  alignas(32) char bytes[kBlock + 16];
  unsigned n = 0;
  for (unsigned i = 0; i < 4; ++i) {
    store16(bytes + n, d.bytes[i]);
    n += d.count[i];
  }
  copy_exactly(w, bytes, n);
  return w + n;
}

// Decodes a text of `length` characters, 15 at most, loaded into `x` with
// its NUL, in one 16-byte register, and returns the end. The pair of each
// '%' lies in the register: the NUL stops the escapes in front of it.
TEXTSCAN_UNCHECKED_READS inline char *decode_strict_short(__m128i x, unsigned length, Output &out,
                                                         const StrictBytes &c) {
  const __m128i from_0 = _mm_sub_epi8(x, narrow(c.form.zero_digit));
  const __m128i from_a = _mm_sub_epi8(_mm_or_si128(x, narrow(c.case_bit)), narrow(c.letter_a));
  const __m128i value = _mm_min_epu8(from_0, _mm_add_epi8(from_a, narrow(c.ten)));
  const __m128i not_digit = _mm_and_si128(_mm_adds_epu8(from_0, narrow(c.digit_room)),
                                          _mm_adds_epu8(from_a, narrow(c.letter_room)));
  const __m128i values = _mm_add_epi8(
      _mm_and_si128(_mm_slli_epi16(_mm_srli_si128(value, 1), 4), narrow(c.form.high_nibble)),
      _mm_srli_si128(value, 2));
  const __m128i not_pair = _mm_or_si128(_mm_srli_si128(not_digit, 1), _mm_srli_si128(not_digit, 2));
  const __m128i escapes = _mm_andnot_si128(_mm_cmpgt_epi8(_mm_setzero_si128(), not_pair),
                                           _mm_cmpeq_epi8(x, narrow(c.form.percent)));
  const unsigned text = (1u << length) - 1;
  const unsigned escape_starts = bits16(escapes) & text;
  const unsigned kept = text & ~(escape_starts << 1 | escape_starts << 2);
  out.append(compact(select16(escapes, values, spaced(x, c.form)), kept, c.form),
             static_cast<unsigned>(__builtin_popcount(kept)));
  return out.flush();
}

// The compacting decoder: every window in the register.
template <class V>
TEXTSCAN_UNCHECKED_READS char *decode_form_strict_compacting(char *text) {
  const char *r = text;
  alignas(16) char scratch[16];
  Output out{text, {_mm_setzero_si128(), 0}, scratch};
  unsigned carried = 0;  // digits at r of an escape in front of it
  const typename V::reg nul = V::zero(), percent = V::splat('%');
  // A text that ends in its first window takes the constants where they
  // are used; a longer one holds them in registers.
  if (end_before_next_page<V>(r) == nullptr) {
    const Window<V> window(r);
    const std::uint64_t nuls = window.equal(nul);
    if (nuls != 0) {
      const unsigned length = lowest(nuls);
      const StrictBytes plain = strict_constants();
      if ((window.equal(percent) & ((std::uint64_t{1} << length) - 1)) == 0)
        return decode_last_plain(r, length, out, plain.form);
      if (length < 16)
        return decode_strict_short(_mm256_castsi256_si128(window.lane[0]), length, out, plain);
      return decode_strict_last(out.w, window.lane, 0, length, 0, plain);
    }
  }
  const StrictBytes c = held(strict_constants());
  for (;;) {
    if (const char *end = end_before_next_page<V>(r)) {
      // The rest of the text lies in the last block of the page.
      const Window<V> block(block_of(r));
      const unsigned from = offset_in_block(r);
      return decode_strict_last(out.flush(), block.lane, from,
                                from + static_cast<unsigned>(end - r), carried, c);
    }
    const Window<V> window(r);
    const std::uint64_t nuls = window.equal(nul), percents = window.equal(percent);
    if (nuls != 0) return decode_strict_last(out.flush(), window.lane, 0, lowest(nuls), carried, c);
    if ((percents | carried) == 0) {
      if (out.pending.count != 0) {
        r = complete_pending(r, out, c.form);
      } else {
        copy_window(window, out.w);
        out.w += kBlock;
        r += kBlock;
      }
      continue;
    }
    if (r - (out.w + out.pending.count) >= 2 && goes_on<V>(r + kBlock)) {
      // As in decode_form_compacting(), the stores go straight into the
      // text: the writing is two characters behind the reading, counting
      // the pending bytes (a window here may hold no escape), and 64
      // characters follow the window.
      if (out.pending.count != 0) out.flush();
      const Decoded d = decoded_strict_window(window.lane, carried, c);
      for (unsigned i = 0; i < 4; ++i) {
        store16(out.w, d.bytes[i]);
        out.w += d.count[i];
      }
    } else {
      const Decoded d = decoded_strict_window(window.lane, carried, c);
      for (unsigned i = 0; i < 4; ++i) out.append(d.bytes[i], d.count[i]);
    }
    r += kStrictWindowAdvance;
  }
}

#endif  // __AVX2__

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_DECODE_STRICT_SIMD_H_
