// The vector form decoders, over the 64-byte windows of scan_simd.h.
//
// The decoder looks at the text in 64-byte windows that hold no NUL, each
// taken one of three ways:
// - no '%' in it: the window is copied, each '+' turned into a space in the
//   register;
// - a '%' within two characters behind another: the byte loop decodes the
//   window, since which '%' starts an escape and which is a digit of one
//   then depends on the order ("%%41", "%2%41");
// - otherwise every '%' starts an escape, and the compacting decoder
//   decodes the window's first 62 characters in the register (the copying
//   decoder, for processors without byte shuffles, takes the byte loop
//   here too). The pairs of escapes among them end within the window;
//   where such a pair reaches past the 62, its digits there are carried
//   over to the next window, which starts behind the 62.
// The decoded bytes of each 16 are moved together, the escapes' pairs left
// out, and written one of three ways:
// - where at least 64 characters follow the window, each 16 is stored
//   straight into the text as a whole vector, behind the one before. The
//   bytes that a store puts behind its decoded ones are not final: the next
//   store writes over them, and what follows the window decodes to at least
//   21 bytes, which write over the last of them. The stores end 64 bytes
//   behind the writing position at most, which is two characters in front
//   of the reading one, so they never reach a character not yet read;
// - the window that holds the NUL is decoded whole into 64 bytes on the
//   stack, which are copied to the text exactly;
// - otherwise they are collected in a register until they make a whole
//   vector, which is stored; a store of fewer bytes goes to a scratch
//   vector on the stack instead, chosen by a select rather than a branch,
//   and what is left at the end is written plainly.
// So nothing is written behind the decoded text's NUL: the bytes there
// keep their old values.
//
// Near the end of the text or of a page the decoder goes on in chunks of 14
// characters, which load 16 bytes so that the pairs of their escapes are in
// the register (carried over like a window's), and decodes the chunk that
// holds the NUL in the register too. No load reaches into a page that the
// text does not touch: a window or a chunk is loaded only where its bytes
// lie in the page of its first byte, or where the text is known to go on
// into the next page. The bytes such a load takes in behind the NUL decide
// nothing.
#ifndef TEXTSCAN_DECODE_SIMD_H_
#define TEXTSCAN_DECODE_SIMD_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan.h"
#include "scan_simd.h"

#ifdef __SSSE3__
#include <tmmintrin.h>
#endif
#ifdef __SSE4_1__
#include <smmintrin.h>
#endif
#ifdef __AVX2__
#include <immintrin.h>
#endif

namespace textscan_detail {
namespace {

// Where the 64 bytes at `r` reach into the next page and the text ends in
// front of it: the text's NUL. Otherwise nullptr, and the window at `r` may
// be loaded, since the text goes on into the next page where the window
// reaches it. The aligned block in front of the page's end tells.
template <class V>
TEXTSCAN_UNCHECKED_READS inline const char *end_before_next_page(const char *r) {
  if (fits_page(r, kBlock)) return nullptr;
  const std::uint64_t nuls = Window<V>(block_of(r)).equal(V::zero()) >> offset_in_block(r);
  return nuls != 0 ? r + lowest(nuls) : nullptr;
}

// The 16-byte registers of SSE2, which the x86 decoders step through.
#ifdef TEXTSCAN_SSE2
TEXTSCAN_UNCHECKED_READS inline __m128i load16(const char *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

TEXTSCAN_UNCHECKED_READS inline void store16(char *p, __m128i x) {
  _mm_storeu_si128(reinterpret_cast<__m128i *>(p), x);
}

TEXTSCAN_UNCHECKED_READS inline unsigned bits16(__m128i x) {
  return static_cast<unsigned>(_mm_movemask_epi8(x));
}

// The bytes of `a` where `mask` is all ones, of `b` elsewhere.
TEXTSCAN_UNCHECKED_READS inline __m128i select16(__m128i mask, __m128i a, __m128i b) {
#ifdef TEXTSCAN_BLENDS_BYTES
  return _mm_blendv_epi8(b, a, mask);
#else
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
#endif
}
#endif

template <class V>
TEXTSCAN_UNCHECKED_READS inline typename V::reg with_spaces(typename V::reg x) {
  return V::select(V::eq(x, V::splat('+')), V::splat(' '), x);
}

// Whether a '%' lies within two characters behind another.
TEXTSCAN_UNCHECKED_READS inline bool escapes_overlap(std::uint64_t percents) {
  return (percents & (percents << 1 | percents << 2)) != 0;
}

// The byte loop over characters that hold no NUL, nor do the two behind
// `stop`: from `r` to `stop` or, where an escape starts in front of `stop`
// and ends behind it, to the end of that escape.
struct Cursor {
  const char *r;
  char *w;
};

TEXTSCAN_UNCHECKED_READS inline Cursor decode_bytes(const char *r, char *w, const char *stop) {
  while (r < stop) {
    if (*r == '%') {
      *w++ = pair_value(r[1], r[2]);
      r += 3;
    } else {
      *w++ = plus_to_space(*r);
      ++r;
    }
  }
  return {r, w};
}

// A window of 64 characters at `r`, copied with each '+' turned into a
// space.
template <class V>
TEXTSCAN_UNCHECKED_READS inline void copy_window(const Window<V> &window, char *w) {
  for (std::size_t i = 0; i < Window<V>::kLanes; ++i)
    V::store(w + i * V::kWidth, with_spaces<V>(window.lane[i]));
}

// Where decoding starts: at the first '+' or '%', or at the terminating NUL
// where the text holds neither and stays as it is. A text that starts with
// one, as dense ones often do, goes to the decoder at once.
template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *first_to_decode(char *text) {
  if (*text == '%' || *text == '+') return text;
  return text + (find_either<V>(text, '+', '%') - text);
}

// Decodes the text from `first` on with `decode`, ends it with its NUL and
// returns where that NUL is. Out of line, so that a text with nothing to
// decode, which the scan in front of it answers, takes none of the
// decoder's frame.
template <char *(*decode)(char *)>
TEXTSCAN_NOINLINE TEXTSCAN_UNCHECKED_READS char *decode_and_end(char *first) {
  char *end = decode(first);
  *end = '\0';
  return end;
}

// The copying decoder: windows without '%' in the register, everything else
// in the byte loop.
template <class V>
TEXTSCAN_UNCHECKED_READS char *decode_form_copying(char *text) {
  const char *r = text;
  char *w = text;
  const typename V::reg nul = V::zero(), percent = V::splat('%');
  while (end_before_next_page<V>(r) == nullptr) {
    const Window<V> window(r);
    if (window.equal(nul) != 0) break;
    if (window.equal(percent) == 0) {
      copy_window(window, w);
      r += kBlock;
      w += kBlock;
    } else {
      const Cursor c = decode_bytes(r, w, r + kBlock - 2);
      r = c.r;
      w = c.w;
    }
  }
  return decode_form_rest(r, w);
}

#ifdef __AVX2__

// The compacting decoder, on AVX2. Its tables are shuffles for PSHUFB,
// whose index bytes with the top bit set give a zero byte.
constexpr char kZeroByte = static_cast<char>(0x80);

// For each 8-bit mask, the indices of its set bits in order, then zero
// bytes: the shuffle that moves the kept bytes of 8 to the front.
struct CompactTable {
  std::uint64_t shuffle[256];
};

constexpr CompactTable make_compact_table() {
  CompactTable t{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    std::uint64_t s = 0;
    unsigned n = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if ((kept >> i & 1u) != 0) s |= std::uint64_t{i} << (8 * n++);
    }
    for (; n < 8; ++n) s |= std::uint64_t{0x80} << (8 * n);
    t.shuffle[kept] = s;
  }
  return t;
}

constexpr CompactTable kCompact = make_compact_table();

// For n = 0 to 8: the shuffle that keeps the first n bytes and moves bytes
// 8 to 15 behind them, closing the gap between two compacted halves.
struct GapTable {
  alignas(16) char shuffle[9][16];
};

constexpr GapTable make_gap_table() {
  GapTable t{};
  for (unsigned n = 0; n <= 8; ++n) {
    for (unsigned i = 0; i < 16; ++i) {
      const unsigned from = i < n ? i : i - n + 8;
      t.shuffle[n][i] = from < 16 ? static_cast<char>(from) : kZeroByte;
    }
  }
  return t;
}

constexpr GapTable kCloseGap = make_gap_table();

// Zero bytes, the indices 0 to 15, zero bytes: 16 bytes from it at 16 - n
// move a vector n bytes up, at 32 - n its last n bytes down to the front.
alignas(16) constexpr char kSlide[48] = {
    kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte,
    kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte,
    0,         1,         2,         3,         4,         5,         6,         7,
    8,         9,         10,        11,        12,        13,        14,        15,
    kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte,
    kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte, kZeroByte};

// All ones, then zero bytes: 16 bytes from it at 16 - n keep the first n.
alignas(16) constexpr std::uint64_t kFirstBytes[4] = {~0ull, ~0ull, 0, 0};

alignas(16) constexpr char kLaneIndex[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

TEXTSCAN_UNCHECKED_READS inline __m128i slide_up(__m128i x, unsigned n) {
  return _mm_shuffle_epi8(x, load16(kSlide + 16 - n));
}

TEXTSCAN_UNCHECKED_READS inline __m128i last_to_front(__m128i x, unsigned n) {
  return _mm_shuffle_epi8(x, load16(kSlide + 32 - n));
}

// The byte constants of the compacting decoder, in 32 bytes, whose first
// 16 serve the 16-byte steps. GCC builds a constant again at each use (two
// instructions) rather than keep it in a register across the loop; a
// constant that it cannot see through (opaque()) stays in a register.
struct Bytes {
  __m256i percent, plus, space;
  __m256i letters, zero_digit, fold_case, letter_digit, high_nibble;  // hex_digits()
  __m256i second_half_eight;  // 0 for the first 8 bytes of each 16, 8 for the second
};

TEXTSCAN_UNCHECKED_READS inline __m128i narrow(__m256i x) { return _mm256_castsi256_si128(x); }

TEXTSCAN_UNCHECKED_READS inline __m256i opaque(__m256i x) {
#if defined(__GNUC__) && !defined(__clang__)
  __asm__("" : "+x"(x));
#endif
  return x;
}

TEXTSCAN_UNCHECKED_READS inline Bytes byte_constants() {
  return {_mm256_set1_epi8('%'),
          _mm256_set1_epi8('+'),
          _mm256_set1_epi8(' '),
          _mm256_set1_epi8(0x41),
          _mm256_set1_epi8(0x30),
          _mm256_set1_epi8(static_cast<char>(0xDF)),
          _mm256_set1_epi8(0x37),
          _mm256_set1_epi8(static_cast<char>(0xF0)),
          _mm256_set_epi64x(0x0808080808080808, 0, 0x0808080808080808, 0)};
}

// The constants held in registers, for loops.
TEXTSCAN_UNCHECKED_READS inline Bytes held(Bytes c) {
  return {opaque(c.percent),     opaque(c.plus),       opaque(c.space),
          opaque(c.letters),     opaque(c.zero_digit), opaque(c.fold_case),
          opaque(c.letter_digit), opaque(c.high_nibble), opaque(c.second_half_eight)};
}

// Each '+' turned into a space.
TEXTSCAN_UNCHECKED_READS inline __m128i spaced(__m128i x, const Bytes &c) {
  return select16(_mm_cmpeq_epi8(x, narrow(c.plus)), narrow(c.space), x);
}

// The 8-byte shuffle of the compact table for the low and the high 8 bits
// of a 16-bit mask, one after the other.
TEXTSCAN_UNCHECKED_READS inline __m128i compact_shuffle(unsigned kept) {
  return _mm_unpacklo_epi64(
      _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&kCompact.shuffle[kept & 0xFFu])),
      _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&kCompact.shuffle[kept >> 8])));
}

// The bytes of `x` at the set bits of `kept`, in order at the front, zero
// bytes behind them: each half of 8 compacted by the table, then the gap
// between them closed.
TEXTSCAN_UNCHECKED_READS inline __m128i compact(__m128i x, unsigned kept, const Bytes &c) {
  const __m128i shuffle = _mm_add_epi8(compact_shuffle(kept), narrow(c.second_half_eight));
  return _mm_shuffle_epi8(_mm_shuffle_epi8(x, shuffle),
                          load16(kCloseGap.shuffle[__builtin_popcount(kept & 0xFFu)]));
}

// The digit value of each byte as a character of a pair, modulo 256.
TEXTSCAN_UNCHECKED_READS inline __m128i hex_digits(__m128i x, const Bytes &c) {
  const __m128i below_a = _mm_cmpgt_epi8(narrow(c.letters), x);
  const __m128i from_0 = _mm_sub_epi8(x, narrow(c.zero_digit));
  const __m128i from_a = _mm_sub_epi8(_mm_and_si128(x, narrow(c.fold_case)), narrow(c.letter_digit));
  return select16(below_a, from_0, from_a);
}

// Byte i: the value of the pair at bytes i + 1 and i + 2.
TEXTSCAN_UNCHECKED_READS inline __m128i pair_values(__m128i x, const Bytes &c) {
  const __m128i digits = hex_digits(x, c);
  const __m128i high = _mm_and_si128(_mm_slli_epi16(_mm_srli_si128(digits, 1), 4), narrow(c.high_nibble));
  return _mm_add_epi8(high, _mm_srli_si128(digits, 2));
}

// Each byte decoded as if every '%' started an escape: the escape's value
// at its '%', a space for '+', every other byte as it is.
TEXTSCAN_UNCHECKED_READS inline __m128i decode_in_place(__m128i x, const Bytes &c) {
  return select16(_mm_cmpeq_epi8(x, narrow(c.percent)), pair_values(x, c), spaced(x, c));
}

// Stores the first `size` bytes of `x`, 1, 2 or 4 of them.
TEXTSCAN_UNCHECKED_READS inline void store_bytes(char *p, __m128i x, std::size_t size) {
  const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
  std::memcpy(p, &first, size);
}

// A window's 64 characters decoded in two registers of 32 bytes, each
// compacted in its halves of 16.
TEXTSCAN_UNCHECKED_READS inline __m256i select32(__m256i mask, __m256i a, __m256i b) {
#ifdef TEXTSCAN_BLENDS_BYTES
  return _mm256_blendv_epi8(b, a, mask);
#else
  return _mm256_or_si256(_mm256_and_si256(mask, a), _mm256_andnot_si256(mask, b));
#endif
}

TEXTSCAN_UNCHECKED_READS inline __m256i hex_digits32(__m256i x, const Bytes &c) {
  const __m256i below_a = _mm256_cmpgt_epi8(c.letters, x);
  const __m256i from_0 = _mm256_sub_epi8(x, c.zero_digit);
  const __m256i from_a = _mm256_sub_epi8(_mm256_and_si256(x, c.fold_case), c.letter_digit);
  return select32(below_a, from_0, from_a);
}

// Byte i: the value of the pair at bytes i + 1 and i + 2, from the digits
// of 32 bytes and of the 32 behind them.
TEXTSCAN_UNCHECKED_READS inline __m256i pair_values32(__m256i digits, __m256i next_digits,
                                                     const Bytes &c) {
  const __m256i across = _mm256_permute2x128_si256(digits, next_digits, 0x21);
  const __m256i high = _mm256_alignr_epi8(across, digits, 1);
  const __m256i low_digit = _mm256_alignr_epi8(across, digits, 2);
  return _mm256_add_epi8(_mm256_and_si256(_mm256_slli_epi16(high, 4), c.high_nibble), low_digit);
}

TEXTSCAN_UNCHECKED_READS inline __m256i decode_in_place32(__m256i x, __m256i values,
                                                         const Bytes &c) {
  const __m256i spaced = select32(_mm256_cmpeq_epi8(x, c.plus), c.space, x);
  return select32(_mm256_cmpeq_epi8(x, c.percent), values, spaced);
}

// compact() on each half of 16 bytes, with the two halves of `kept`.
TEXTSCAN_UNCHECKED_READS inline __m256i compact32(__m256i x, std::uint32_t kept, const Bytes &c) {
  const unsigned first = kept & 0xFFFFu, second = kept >> 16;
  const __m256i shuffle = _mm256_add_epi8(
      _mm256_inserti128_si256(_mm256_castsi128_si256(compact_shuffle(first)),
                              compact_shuffle(second), 1),
      c.second_half_eight);
  const __m256i close_gap = _mm256_inserti128_si256(
      _mm256_castsi128_si256(load16(kCloseGap.shuffle[__builtin_popcount(first & 0xFFu)])),
      load16(kCloseGap.shuffle[__builtin_popcount(second & 0xFFu)]), 1);
  return _mm256_shuffle_epi8(_mm256_shuffle_epi8(x, shuffle), close_gap);
}

// Decoded bytes that wait for a whole vector: `count` bytes at the front of
// `bytes`, zero bytes behind them.
struct Pending {
  __m128i bytes;
  unsigned count;
};

// All ones where the pending bytes stay pending, by whether 16 of them
// were stored.
alignas(16) constexpr std::uint64_t kStillPending[2][2] = {{~0ull, ~0ull}, {0, 0}};

struct Output {
  char *w;
  Pending pending;
  char *scratch;  // 16 bytes on the stack

  // Appends the first `count` bytes of `decoded`, whose other bytes are
  // zero, and stores the first 16 of the pending ones where they make up a
  // whole vector. Whether they do is as hard to predict as the escapes, so
  // it selects the store's target and moves `w` by arithmetic.
  TEXTSCAN_UNCHECKED_READS void append(__m128i decoded, unsigned count) {
    const unsigned n = pending.count;
    const __m128i front = _mm_or_si128(pending.bytes, slide_up(decoded, n));
    const __m128i rest = last_to_front(decoded, n);
    const unsigned total = n + count;
    const std::uintptr_t full = total / 16;  // 0 or 1
    const auto to_text = reinterpret_cast<std::uintptr_t>(w),
               to_scratch = reinterpret_cast<std::uintptr_t>(scratch);
    store16(reinterpret_cast<char *>(to_scratch ^ ((to_text ^ to_scratch) & (0 - full))), front);
    w += 16 * full;
    // Where 16 were stored the rest is pending, where not the rest is zero.
    const __m128i still = _mm_load_si128(reinterpret_cast<const __m128i *>(kStillPending[full]));
    pending = {_mm_or_si128(_mm_and_si128(front, still), rest), total % 16};
  }

  // Writes the pending bytes plainly, from the register, in two stores of
  // 8, 4, 2 or 1 bytes that overlap where the count is not a power of two.
  TEXTSCAN_UNCHECKED_READS char *flush() {
    const unsigned n = pending.count;
    const __m128i x = pending.bytes;
    if (n >= 8) {
      _mm_storel_epi64(reinterpret_cast<__m128i *>(w), x);
      _mm_storel_epi64(reinterpret_cast<__m128i *>(w + n - 8), last_to_front(x, 16 - (n - 8)));
    } else if (n >= 4) {
      store_bytes(w, x, 4);
      store_bytes(w + n - 4, last_to_front(x, 16 - (n - 4)), 4);
    } else if (n >= 2) {
      store_bytes(w, x, 2);
      store_bytes(w + n - 2, last_to_front(x, 16 - (n - 2)), 2);
    } else if (n == 1) {
      store_bytes(w, x, 1);
    }
    w += n;
    pending = {_mm_setzero_si128(), 0};
    return w;
  }
};

// A window decoded in the register takes 62 characters: escapes start in
// them, and their pairs end within the window.
constexpr unsigned kWindowAdvance = kBlock - 2;
constexpr std::uint64_t kWindowChars = ~std::uint64_t{0} >> 2;

constexpr unsigned kChunk = 14;
constexpr unsigned kChunkBits = (1u << kChunk) - 1;

// Decodes the 14 characters of a chunk loaded into `x`, 16 bytes without a
// NUL. `carried` marks the characters at its front that are the digits of
// an escape of the chunk before, and is set to those of the next chunk.
// Returns false, having written nothing, where escapes overlap.
TEXTSCAN_UNCHECKED_READS inline bool decode_chunk(__m128i x, unsigned &carried, Output &out,
                                                  const Bytes &c) {
  const unsigned percents = bits16(_mm_cmpeq_epi8(x, narrow(c.percent))) & ~carried;
  const unsigned escape_starts = percents & kChunkBits;
  const unsigned pair_digits = escape_starts << 1 | escape_starts << 2 | carried;
  if ((escape_starts & pair_digits) != 0) return false;
  const unsigned kept = kChunkBits & ~pair_digits;
  out.append(compact(decode_in_place(x, c), kept, c), static_cast<unsigned>(__builtin_popcount(kept)));
  carried = pair_digits >> kChunk;
  return true;
}

// Decodes the `length` characters (16 at most) of the text's last chunk,
// loaded into `x`, the NUL behind them. A '%' with fewer than two
// characters behind it is kept as it is, with what follows it. Returns
// false, having written nothing, where escapes overlap.
TEXTSCAN_UNCHECKED_READS inline bool decode_last_chunk(__m128i x, unsigned length, unsigned carried,
                                                       Output &out, const Bytes &c) {
  const unsigned text = (1u << length) - 1;
  const unsigned percents = bits16(_mm_cmpeq_epi8(x, narrow(c.percent))) & text & ~carried;
  if (escapes_overlap(percents)) return false;
  const unsigned escape_starts = percents & text >> 2;
  const unsigned truncated = percents & ~escape_starts;
  const unsigned pair_digits = escape_starts << 1 | escape_starts << 2 | carried;
  const unsigned kept = text & ~pair_digits;
  __m128i decoded = decode_in_place(x, c);
  if (truncated != 0) {
    const auto from = static_cast<char>(__builtin_ctz(truncated));
    const __m128i as_is = _mm_cmpgt_epi8(load16(kLaneIndex), _mm_set1_epi8(static_cast<char>(from - 1)));
    decoded = select16(as_is, x, decoded);
  }
  out.append(compact(decoded, kept, c), static_cast<unsigned>(__builtin_popcount(kept)));
  return true;
}

// Leaves the register for the byte loop from `r` to `stop`, over text
// without a NUL up to two characters behind `stop`, and returns where the
// byte loop stopped. The digits carried to `r` are passed over.
TEXTSCAN_UNCHECKED_READS inline const char *decode_bytes_from(const char *r, const char *stop,
                                                             unsigned &carried, Output &out) {
  r += __builtin_popcount(carried);
  carried = 0;
  const Cursor c = decode_bytes(r, out.flush(), stop);
  out.w = c.w;
  return c.r;
}

// Decodes the last `length` characters at `r`, fewer than 64 and no '%'
// among them, in a window that may be loaded, and returns the end.
TEXTSCAN_UNCHECKED_READS inline char *decode_last_plain(const char *r, unsigned length, Output &out,
                                                       const Bytes &c) {
  for (; length >= 16; length -= 16, r += 16) out.append(spaced(load16(r), c), 16);
  const __m128i first = load16(reinterpret_cast<const char *>(kFirstBytes) + 16 - length);
  out.append(_mm_and_si128(spaced(load16(r), c), first), length);
  return out.flush();
}

// The 16 bytes at `r` where they lie in one page or the text goes on into
// the next; otherwise the bytes from `r` to the end of its page, zero bytes
// behind them. Either way the text's next NUL, if it lies in that page, is
// among them.
TEXTSCAN_UNCHECKED_READS inline __m128i load_chunk(const char *r) {
  if (fits_page(r, 16)) return load16(r);
  const char *last = reinterpret_cast<const char *>(
      (reinterpret_cast<std::uintptr_t>(r) | (kPage - 1)) - 15);
  const __m128i page_end = load16(last);
  const auto before = static_cast<unsigned>(r - last);
  if (bits16(_mm_cmpeq_epi8(page_end, _mm_setzero_si128())) >> before == 0) return load16(r);
  return last_to_front(page_end, 16 - before);
}

// Decodes the characters from `r` to the NUL at `end`, fewer than 64 and
// all in loadable windows, in chunks, the last of up to 16 characters.
// Always inline: out of line, GCC would pass it the constants through
// memory, which short texts pay for.
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *decode_to_end(const char *r, const char *end, unsigned carried,
                                                   Output &out, const Bytes &c) {
  while (end - r > 16) {
    if (decode_chunk(load16(r), carried, out, c)) {
      r += kChunk;
    } else {
      r = decode_bytes_from(r, r + kChunk, carried, out);
    }
  }
  if (decode_last_chunk(load_chunk(r), static_cast<unsigned>(end - r), carried, out, c))
    return out.flush();
  r += __builtin_popcount(carried);
  return decode_form_rest(r, out.flush());
}

// A window's first 62 characters, where every '%' starts an escape,
// decoded and compacted in its four 16s: `bytes[i]` holds the decoded bytes
// of 16 at its front, `count[i]` of them. The digits of an escape there
// that lie behind the 62 are carried over to the next window.
struct Decoded {
  __m128i bytes[4];
  unsigned count[4];
};

TEXTSCAN_UNCHECKED_READS inline Decoded decoded_window(const __m256i (&lanes)[2], std::uint64_t percents,
                                                      unsigned &carried, const Bytes &c) {
  const std::uint64_t escape_starts = percents & ~std::uint64_t{carried} & kWindowChars;
  const std::uint64_t pair_digits = escape_starts << 1 | escape_starts << 2 | carried;
  const std::uint64_t kept = kWindowChars & ~pair_digits;
  const __m256i first_digits = hex_digits32(lanes[0], c), second_digits = hex_digits32(lanes[1], c);
  const __m256i decoded[2] = {
      decode_in_place32(lanes[0], pair_values32(first_digits, second_digits, c), c),
      decode_in_place32(lanes[1], pair_values32(second_digits, _mm256_setzero_si256(), c), c)};
  Decoded d;
  for (unsigned i = 0; i < 2; ++i) {
    const auto half_kept = static_cast<std::uint32_t>(kept >> (32 * i));
    const __m256i compacted = compact32(decoded[i], half_kept, c);
    d.bytes[2 * i] = _mm256_castsi256_si128(compacted);
    d.bytes[2 * i + 1] = _mm256_extracti128_si256(compacted, 1);
    d.count[2 * i] = static_cast<unsigned>(__builtin_popcount(half_kept & 0xFFFFu));
    d.count[2 * i + 1] = static_cast<unsigned>(__builtin_popcount(half_kept >> 16));
  }
  carried = static_cast<unsigned>(pair_digits >> kWindowAdvance);
  return d;
}

// Decodes the first 62 characters of the window at `r`, loaded into
// `lanes`, where every '%' starts an escape, into `out`, and returns the
// read position behind them.
TEXTSCAN_UNCHECKED_READS inline const char *decode_window(const char *r, const __m256i (&lanes)[2],
                                                         std::uint64_t percents,
                                                         unsigned &carried, Output &out,
                                                         const Bytes &c) {
  const Decoded d = decoded_window(lanes, percents, carried, c);
  for (unsigned i = 0; i < 4; ++i) out.append(d.bytes[i], d.count[i]);
  return r + kWindowAdvance;
}

// The same, stored straight into the text at `w`: each 16 as a whole
// vector, `w` moved on by the count of its decoded bytes. The bytes a store
// puts behind those are not final, and the decoding of what follows writes
// over them, so this is for a window behind which at least 16 decoded
// bytes are known to follow. The stores end at w + 64 at most, so with `w`
// in front of the window they leave the characters behind its 62 alone.
// Returns the new `w`.
TEXTSCAN_UNCHECKED_READS inline char *decode_window_into(char *w, const __m256i (&lanes)[2],
                                                        std::uint64_t percents, unsigned &carried,
                                                        const Bytes &c) {
  const Decoded d = decoded_window(lanes, percents, carried, c);
  for (unsigned i = 0; i < 4; ++i) {
    store16(w, d.bytes[i]);
    w += d.count[i];
  }
  return w;
}

// Copies `n` bytes, at least one Word and at most two, from `from` to `to`:
// the first Word and the last, which overlap where `n` is less than two
// Words.
template <class Word>
TEXTSCAN_UNCHECKED_READS inline void copy_two_words(char *to, const char *from, unsigned n) {
  Word first, last;
  std::memcpy(&first, from, sizeof(Word));
  std::memcpy(&last, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &first, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &last, sizeof(Word));
}

// Copies `n` bytes, 64 at most, from `from` to `to`, in two stores of a
// size that overlap where `n` is not that size.
TEXTSCAN_UNCHECKED_READS inline void copy_exactly(char *to, const char *from, unsigned n) {
  if (n >= 32) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + n - 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + n - 32), last);
  } else if (n >= 16) {
    const __m128i first = load16(from), last = load16(from + n - 16);
    store16(to, first);
    store16(to + n - 16, last);
  } else if (n >= 8) {
    copy_two_words<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    copy_two_words<std::uint32_t>(to, from, n);
  } else {
    for (unsigned i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Decodes the last `length` characters of the text, fewer than 64, the NUL
// behind them, in the window at `r` loaded into `lanes`: compacted as a
// window is, into 64 bytes on the stack, then copied to `w` exactly. A '%'
// with fewer than two characters behind it is kept as it is, with what
// follows it. Returns the end of what it wrote, or nullptr, having written
// nothing, where escapes overlap.
TEXTSCAN_UNCHECKED_READS inline char *decode_last_window(char *w, const __m256i (&lanes)[2],
                                                        std::uint64_t percents, unsigned length,
                                                        unsigned carried, const Bytes &c) {
  const std::uint64_t text = (std::uint64_t{1} << length) - 1;
  percents &= text & ~std::uint64_t{carried};
  if (escapes_overlap(percents)) return nullptr;
  const std::uint64_t escape_starts = percents & text >> 2;
  const std::uint64_t truncated = percents & ~escape_starts;
  const std::uint64_t pair_digits = escape_starts << 1 | escape_starts << 2 | carried;
  const std::uint64_t kept = text & ~pair_digits;
  const __m256i first_digits = hex_digits32(lanes[0], c), second_digits = hex_digits32(lanes[1], c);
  __m256i decoded[2] = {
      decode_in_place32(lanes[0], pair_values32(first_digits, second_digits, c), c),
      decode_in_place32(lanes[1], pair_values32(second_digits, _mm256_setzero_si256(), c), c)};
  if (truncated != 0) {
    // The bytes from the truncated escape on, as they are.
    const auto from = static_cast<char>(lowest(truncated));
    const __m256i index = _mm256_add_epi8(_mm256_broadcastsi128_si256(load16(kLaneIndex)),
                                          _mm256_set_epi64x(0x1010101010101010, 0x1010101010101010, 0, 0));
    for (unsigned i = 0; i < 2; ++i) {
      const __m256i at = _mm256_add_epi8(index, _mm256_set1_epi8(static_cast<char>(32 * i)));
      decoded[i] = select32(_mm256_cmpgt_epi8(at, _mm256_set1_epi8(static_cast<char>(from - 1))),
                            lanes[i], decoded[i]);
    }
  }
  alignas(32) char bytes[kBlock + 16];
  unsigned n = 0;
  for (unsigned i = 0; i < 2; ++i) {
    const auto half_kept = static_cast<std::uint32_t>(kept >> (32 * i));
    const __m256i compacted = compact32(decoded[i], half_kept, c);
    store16(bytes + n, _mm256_castsi256_si128(compacted));
    n += static_cast<unsigned>(__builtin_popcount(half_kept & 0xFFFFu));
    store16(bytes + n, _mm256_extracti128_si256(compacted, 1));
    n += static_cast<unsigned>(__builtin_popcount(half_kept >> 16));
  }
  copy_exactly(w, bytes, n);
  return w + n;
}

// Before a window without '%': the pending bytes and the first characters
// at `r` make a whole vector, and the next window starts behind them.
TEXTSCAN_UNCHECKED_READS inline const char *complete_pending(const char *r, Output &out,
                                                            const Bytes &c) {
  const unsigned n = out.pending.count;
  store16(out.w, _mm_or_si128(out.pending.bytes, slide_up(spaced(load16(r), c), n)));
  out.w += 16;
  out.pending = {_mm_setzero_si128(), 0};
  return r + 16 - n;
}

// Decodes the window at `r`, which holds no NUL and the '%' bits
// `percents`, and returns the read position behind what it decoded.
template <class V>
TEXTSCAN_UNCHECKED_READS inline const char *decode_whole_window(const char *r,
                                                               const Window<V> &window,
                                                               std::uint64_t percents,
                                                               unsigned &carried, Output &out,
                                                               const Bytes &c) {
  if ((percents | carried) == 0) {
    if (out.pending.count != 0) return complete_pending(r, out, c);
    copy_window(window, out.w);
    out.w += kBlock;
    return r + kBlock;
  }
  if (escapes_overlap(percents)) return decode_bytes_from(r, r + kBlock - 2, carried, out);
  return decode_window(r, window.lane, percents, carried, out, c);
}

// Whether the 64 characters at `r` hold no NUL, so that the text goes on
// behind them.
template <class V>
TEXTSCAN_UNCHECKED_READS inline bool goes_on(const char *r) {
  return end_before_next_page<V>(r) == nullptr && !Window<V>(r).holds_either(V::zero(), V::zero());
}

// The compacting decoder: every window and chunk in the register, but for
// windows with overlapping escapes.
template <class V>
TEXTSCAN_UNCHECKED_READS char *decode_form_compacting(char *text) {
  const char *r = text;
  alignas(16) char scratch[16];
  Output out{text, {_mm_setzero_si128(), 0}, scratch};
  unsigned carried = 0;  // digits at r of an escape in front of it
  const typename V::reg nul = V::zero(), percent = V::splat('%');
  // A text that ends in its first window takes the constants where they
  // are used, and one of 16 characters at most is a single last chunk; a
  // longer text holds the constants in registers.
  if (end_before_next_page<V>(r) == nullptr) {
    const Window<V> window(r);
    const std::uint64_t nuls = window.equal(nul);
    if (nuls != 0) {
      const unsigned length = lowest(nuls);
      const Bytes plain = byte_constants();
      if ((window.equal(percent) & ((std::uint64_t{1} << length) - 1)) == 0)
        return decode_last_plain(r, length, out, plain);
      if (length <= 16) {
        if (decode_last_chunk(_mm256_castsi256_si128(window.lane[0]), length, 0, out, plain))
          return out.flush();
      } else if (char *end = decode_last_window(out.w, window.lane, window.equal(percent), length, 0,
                                                plain)) {
        return end;
      }
      return decode_to_end(r, r + length, 0, out, plain);
    }
  }
  const Bytes c = held(byte_constants());
  for (;;) {
    const char *end = end_before_next_page<V>(r);
    if (end == nullptr) {
      const Window<V> window(r);
      const std::uint64_t nuls = window.equal(nul), percents = window.equal(percent);
      if (nuls == 0) {
        if ((percents | carried) != 0 && !escapes_overlap(percents) && r - out.w >= 2 &&
            goes_on<V>(r + kBlock)) {
          // 64 characters follow the window, which decode to at least 21
          // bytes, and the writing is two characters behind the reading:
          // the window's stores may go straight into the text.
          if (out.pending.count != 0) out.flush();
          out.w = decode_window_into(out.w, window.lane, percents, carried, c);
          r += kWindowAdvance;
          continue;
        }
        r = decode_whole_window(r, window, percents, carried, out, c);
        continue;
      }
      const unsigned length = lowest(nuls);
      if (((percents & ((std::uint64_t{1} << length) - 1)) | carried) == 0)
        return decode_last_plain(r, length, out, c);
      if (length <= 16) {
        if (decode_last_chunk(_mm256_castsi256_si128(window.lane[0]), length, carried, out, c))
          return out.flush();
      } else if (char *last = decode_last_window(out.flush(), window.lane, percents, length, carried,
                                                 c)) {
        return last;
      }
      end = r + length;
    }
    return decode_to_end(r, end, carried, out, c);
  }
}

#endif  // __AVX2__

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_DECODE_SIMD_H_
