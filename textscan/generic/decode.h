// The vector form decoders, over the 64-byte windows of generic/scans.h.
//
// The decoder looks at the text in 64-byte windows that hold no NUL, each
// taken one of three ways:
// - no '%' in it: the window is copied, each '+' turned into a space in the
//   register;
// - a '%' within two characters behind another: the byte loop decodes the
//   window, since which '%' starts an escape and which is a digit of one
//   then depends on the order ("%%41", "%2%41");
// - otherwise every '%' starts an escape, and the compacting decoder
//   (SSSE3, AVX2, NEON) decodes the window's first 62 characters in the
//   register (the copying decoder, for SSE2 alone, which has no byte
//   shuffle, takes the byte loop here too). The pairs of escapes among them end within the window;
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

#include "escapes.h"
#include "generic/scans.h"
#include "scan.h"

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
  return decode_rest_bytewise(r, w);
}

// The compacting decoder, for vector types with a byte shuffle within each
// 16 bytes (V::shuffle16: PSHUFB on x86, TBL on arm64), whose index bytes
// with the top bit set give a zero byte, as its tables use them. V::Narrow
// is the 16-byte type of V's steps through chunks and of the decoded
// bytes' output: V itself where V is 16 bytes wide.
constexpr char kZeroByte = static_cast<char>(0x80);

// For each 8-bit mask, the indices of its set bits in order, then zero
// bytes: the shuffle that moves the kept bytes of 8 to the front; and the
// number of its set bits.
struct CompactTable {
  std::uint64_t shuffle[256];
  unsigned char count[256];
};

constexpr CompactTable make_compact_table() {
  CompactTable t{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    std::uint64_t s = 0;
    unsigned n = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if ((kept >> i & 1u) != 0) s |= std::uint64_t{i} << (8 * n++);
    }
    t.count[kept] = static_cast<unsigned char>(n);
    for (; n < 8; ++n) s |= std::uint64_t{0x80} << (8 * n);
    t.shuffle[kept] = s;
  }
  return t;
}

constexpr CompactTable kCompact = make_compact_table();

// The number of set bits of a mask of 16 bits: POPCNT where the build has
// it, the table otherwise (not every SSSE3 processor has POPCNT, and the
// compiler's fallback is a call into its runtime library).
TEXTSCAN_UNCHECKED_READS inline unsigned count16(unsigned m) {
#if defined(__POPCNT__) || defined(__aarch64__)
  return static_cast<unsigned>(__builtin_popcount(m));
#else
  return kCompact.count[m & 0xFFu] + kCompact.count[m >> 8];
#endif
}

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

// Each byte's place in a window.
constexpr struct {
  alignas(32) char at[kBlock];
} kPlaces = {{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
              16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
              32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
              48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63}};

// 0 for the first 8 bytes of each 16, 8 for the second: added to the
// compact table's shuffles, it makes them pick from the second 8.
alignas(32) constexpr std::uint64_t kSecondHalfEight[4] = {0, 0x0808080808080808,
                                                           0, 0x0808080808080808};

template <class N>
TEXTSCAN_UNCHECKED_READS inline typename N::reg slide_up(typename N::reg x, unsigned n) {
  return N::shuffle16(x, N::load(kSlide + 16 - n));
}

template <class N>
TEXTSCAN_UNCHECKED_READS inline typename N::reg last_to_front(typename N::reg x, unsigned n) {
  return N::shuffle16(x, N::load(kSlide + 32 - n));
}

// The byte constants of the compacting decoders, in registers of T (V or
// its Narrow type), whose loops hold them (V::hold()).
template <class T>
struct Bytes {
  using reg = typename T::reg;
  reg percent, plus, space;
  reg letters, zero_digit, fold_case, letter_digit, high_nibble;  // hex_digits()
  reg second_half_eight;
};

template <class T>
TEXTSCAN_UNCHECKED_READS inline Bytes<T> byte_constants() {
  return {T::splat('%'),
          T::splat('+'),
          T::splat(' '),
          T::splat(0x41),
          T::splat(0x30),
          T::splat(static_cast<char>(0xDF)),
          T::splat(0x37),
          T::splat(static_cast<char>(0xF0)),
          T::load(reinterpret_cast<const char *>(kSecondHalfEight))};
}

template <class T>
TEXTSCAN_UNCHECKED_READS inline Bytes<T> held(const Bytes<T> &c) {
  return {T::hold(c.percent),     T::hold(c.plus),       T::hold(c.space),
          T::hold(c.letters),     T::hold(c.zero_digit), T::hold(c.fold_case),
          T::hold(c.letter_digit), T::hold(c.high_nibble), T::hold(c.second_half_eight)};
}

// The constants of V in registers of its Narrow type: their first 16 bytes.
template <class V>
TEXTSCAN_UNCHECKED_READS inline Bytes<typename V::Narrow> narrowed(const Bytes<V> &c) {
  return {V::group16(c.percent, 0),     V::group16(c.plus, 0),
          V::group16(c.space, 0),       V::group16(c.letters, 0),
          V::group16(c.zero_digit, 0),  V::group16(c.fold_case, 0),
          V::group16(c.letter_digit, 0), V::group16(c.high_nibble, 0),
          V::group16(c.second_half_eight, 0)};
}

// Each '+' turned into a space.
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg spaced(typename T::reg x, const Bytes<T> &c) {
  return T::select(T::eq(x, c.plus), c.space, x);
}

// The digit value of each byte as a character of a pair, modulo 256.
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg hex_digits(typename T::reg x, const Bytes<T> &c) {
  const typename T::reg below_a = T::greater(c.letters, x);
  const typename T::reg from_0 = T::sub(x, c.zero_digit);
  const typename T::reg from_a = T::sub(T::and_(x, c.fold_case), c.letter_digit);
  return T::select(below_a, from_0, from_a);
}

// Byte i: the value of the pair at bytes i + 1 and i + 2, from the digits
// of a register and of the one behind it.
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg pair_values(typename T::reg digits,
                                                            typename T::reg next_digits,
                                                            typename T::reg high_nibble) {
  const typename T::reg high = T::template shift_in<1>(digits, next_digits);
  const typename T::reg low = T::template shift_in<2>(digits, next_digits);
  return T::add(T::times_16(high, high_nibble), low);
}

// Each byte decoded as if every '%' started an escape: the escape's value
// (from `values`) at its '%', a space for '+', every other byte as it is.
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg decode_in_place(typename T::reg x,
                                                                typename T::reg values,
                                                                const Bytes<T> &c) {
  return T::select(T::eq(x, c.percent), values, spaced(x, c));
}

// The bytes of `x` at the set bits of `kept` (one bit for each byte), in
// order at the front of each 16, zero bytes behind them: each half of 8
// compacted by the table, then the gap between them closed.
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg compact(typename T::reg x, std::uint32_t kept,
                                                        const Bytes<T> &c) {
  using N = typename T::Narrow;
  constexpr std::size_t kGroups = T::kWidth / 16;
  typename N::reg shuffles[kGroups], gaps[kGroups];
  for (std::size_t g = 0; g < kGroups; ++g) {
    const unsigned group = kept >> (16 * g) & 0xFFFFu;
    shuffles[g] = N::load_halves(&kCompact.shuffle[group & 0xFFu], &kCompact.shuffle[group >> 8]);
    gaps[g] = N::load(kCloseGap.shuffle[count16(group & 0xFFu)]);
  }
  const typename T::reg shuffle = T::add(T::join16(shuffles), c.second_half_eight);
  return T::shuffle16(T::shuffle16(x, shuffle), T::join16(gaps));
}

// Decoded bytes that wait for a whole vector: `count` bytes at the front of
// `bytes`, zero bytes behind them.
template <class N>
struct Pending {
  typename N::reg bytes;
  unsigned count;
};

// All ones where the pending bytes stay pending, by whether 16 of them
// were stored.
alignas(16) constexpr std::uint64_t kStillPending[2][2] = {{~0ull, ~0ull}, {0, 0}};

// Where the decoded bytes go. It lives in the decoder's registers: every
// function that takes it is always inlined, as GCC would otherwise leave
// some out of line and keep it in memory.
template <class N>
struct Output {
  using reg = typename N::reg;
  char *w;
  Pending<N> pending;
  char *scratch;  // 16 bytes on the stack

  // Appends the first `count` bytes of `decoded`, whose other bytes are
  // zero, and stores the first 16 of the pending ones where they make up a
  // whole vector. Whether they do is as hard to predict as the escapes, so
  // it selects the store's target and moves `w` by arithmetic.
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS void append(reg decoded, unsigned count) {
    const unsigned n = pending.count;
    const reg front = N::or_(pending.bytes, slide_up<N>(decoded, n));
    const reg rest = last_to_front<N>(decoded, n);
    const unsigned total = n + count;
    const std::uintptr_t full = total / 16;  // 0 or 1
    const auto to_text = reinterpret_cast<std::uintptr_t>(w),
               to_scratch = reinterpret_cast<std::uintptr_t>(scratch);
    N::store(reinterpret_cast<char *>(to_scratch ^ ((to_text ^ to_scratch) & (0 - full))), front);
    w += 16 * full;
    // Where 16 were stored the rest is pending, where not the rest is zero.
    const reg still = N::load(reinterpret_cast<const char *>(kStillPending[full]));
    pending = {N::or_(N::and_(front, still), rest), total % 16};
  }

  // Writes the pending bytes plainly, from the register, in two stores of
  // 8, 4, 2 or 1 bytes that overlap where the count is not a power of two.
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS char *flush() {
    const unsigned n = pending.count;
    const reg x = pending.bytes;
    if (n >= 8) {
      N::store8(w, x);
      N::store8(w + n - 8, last_to_front<N>(x, 16 - (n - 8)));
    } else if (n >= 4) {
      store_first(w, x, 4);
      store_first(w + n - 4, last_to_front<N>(x, 16 - (n - 4)), 4);
    } else if (n >= 2) {
      store_first(w, x, 2);
      store_first(w + n - 2, last_to_front<N>(x, 16 - (n - 2)), 2);
    } else if (n == 1) {
      store_first(w, x, 1);
    }
    w += n;
    pending = {N::zero(), 0};
    return w;
  }

  // Stores the first `size` bytes of `x`, 1, 2 or 4 of them.
  TEXTSCAN_UNCHECKED_READS static void store_first(char *p, reg x, std::size_t size) {
    const std::uint32_t first = N::first4(x);
    std::memcpy(p, &first, size);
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
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline bool decode_chunk(typename N::reg x, unsigned &carried,
                                                  Output<N> &out, const Bytes<N> &c) {
  const unsigned percents = N::bits(N::eq(x, c.percent)) & ~carried;
  const unsigned escape_starts = percents & kChunkBits;
  const unsigned pair_digits = escape_starts << 1 | escape_starts << 2 | carried;
  if ((escape_starts & pair_digits) != 0) return false;
  const unsigned kept = kChunkBits & ~pair_digits;
  const typename N::reg values = pair_values<N>(hex_digits(x, c), N::zero(), c.high_nibble);
  out.append(compact(decode_in_place(x, values, c), kept, c), count16(kept));
  carried = pair_digits >> kChunk;
  return true;
}

// Decodes the `length` characters (16 at most) of the text's last chunk,
// loaded into `x`, the NUL behind them. A '%' with fewer than two
// characters behind it is kept as it is, with what follows it. Returns
// false, having written nothing, where escapes overlap.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline bool decode_last_chunk(typename N::reg x, unsigned length,
                                                       unsigned carried, Output<N> &out,
                                                       const Bytes<N> &c) {
  const unsigned text = (1u << length) - 1;
  const unsigned percents = N::bits(N::eq(x, c.percent)) & text & ~carried;
  if (escapes_overlap(percents)) return false;
  const unsigned escape_starts = percents & text >> 2;
  const unsigned truncated = percents & ~escape_starts;
  const unsigned pair_digits = escape_starts << 1 | escape_starts << 2 | carried;
  const unsigned kept = text & ~pair_digits;
  const typename N::reg values = pair_values<N>(hex_digits(x, c), N::zero(), c.high_nibble);
  typename N::reg decoded = decode_in_place(x, values, c);
  if (truncated != 0) {
    const auto from = static_cast<char>(__builtin_ctz(truncated));
    const typename N::reg as_is =
        N::greater(N::load(kPlaces.at), N::splat(static_cast<char>(from - 1)));
    decoded = N::select(as_is, x, decoded);
  }
  out.append(compact(decoded, kept, c), count16(kept));
  return true;
}

// Leaves the register for the byte loop from `r` to `stop`, over text
// without a NUL up to two characters behind `stop`, and returns where the
// byte loop stopped. The digits carried to `r` are passed over.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline const char *decode_bytes_from(const char *r, const char *stop,
                                                             unsigned &carried, Output<N> &out) {
  r += count16(carried);
  carried = 0;
  const Cursor c = decode_bytes(r, out.flush(), stop);
  out.w = c.w;
  return c.r;
}

// Decodes the last `length` characters at `r`, fewer than 64 and no '%'
// among them, in a window that may be loaded, and returns the end.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *decode_last_plain(const char *r, unsigned length,
                                                       Output<N> &out, const Bytes<N> &c) {
  for (; length >= 16; length -= 16, r += 16) out.append(spaced(N::load(r), c), 16);
  const typename N::reg first = N::load(reinterpret_cast<const char *>(kFirstBytes) + 16 - length);
  out.append(N::and_(spaced(N::load(r), c), first), length);
  return out.flush();
}

// The 16 bytes at `r` where they lie in one page or the text goes on into
// the next; otherwise the bytes from `r` to the end of its page, zero bytes
// behind them. Either way the text's next NUL, if it lies in that page, is
// among them.
template <class N>
TEXTSCAN_UNCHECKED_READS inline typename N::reg load_chunk(const char *r) {
  if (fits_page(r, 16)) return N::load(r);
  const char *last = reinterpret_cast<const char *>(
      (reinterpret_cast<std::uintptr_t>(r) | (kPage - 1)) - 15);
  const typename N::reg page_end = N::load(last);
  const auto before = static_cast<unsigned>(r - last);
  if (N::bits(N::eq(page_end, N::zero())) >> before == 0) return N::load(r);
  return last_to_front<N>(page_end, 16 - before);
}

// Decodes the characters from `r` to the NUL at `end`, fewer than 64 and
// all in loadable windows, in chunks, the last of up to 16 characters.
// Always inline: out of line, GCC would pass it the constants through
// memory, which short texts pay for.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *decode_to_end(const char *r,
                                                                          const char *end,
                                                                          unsigned carried,
                                                                          Output<N> &out,
                                                                          const Bytes<N> &c) {
  while (end - r > 16) {
    if (decode_chunk(N::load(r), carried, out, c)) {
      r += kChunk;
    } else {
      r = decode_bytes_from(r, r + kChunk, carried, out);
    }
  }
  if (decode_last_chunk(load_chunk<N>(r), static_cast<unsigned>(end - r), carried, out, c))
    return out.flush();
  r += count16(carried);
  return decode_rest_bytewise(r, out.flush());
}

// A window's bytes compacted in its four 16s: `bytes[i]` holds the kept
// bytes of 16 at its front, `count[i]` of them.
template <class N>
struct Decoded {
  typename N::reg bytes[4];
  unsigned count[4];
};

// The bytes of a window decoded in place, in V's registers, at the set bits
// of `kept`, compacted.
template <class V>
TEXTSCAN_UNCHECKED_READS inline Decoded<typename V::Narrow> compacted_window(
    const typename V::reg (&decoded)[Window<V>::kLanes], std::uint64_t kept, const Bytes<V> &c) {
  constexpr std::size_t kGroups = V::kWidth / 16;
  Decoded<typename V::Narrow> d;
  for (std::size_t i = 0; i < Window<V>::kLanes; ++i) {
    const auto lane_kept = static_cast<std::uint32_t>(kept >> (V::kWidth * i));
    const typename V::reg compacted = compact(decoded[i], lane_kept, c);
    for (std::size_t g = 0; g < kGroups; ++g) {
      d.bytes[kGroups * i + g] = V::group16(compacted, static_cast<unsigned>(g));
      d.count[kGroups * i + g] = count16(lane_kept >> (16 * g) & 0xFFFFu);
    }
  }
  return d;
}

// The window's 64 bytes decoded as if every '%' started an escape, its
// last pair of digits taken as followed by zero bytes.
template <class V>
TEXTSCAN_UNCHECKED_READS inline void decode_lanes(const Window<V> &window, const Bytes<V> &c,
                                                  typename V::reg (&decoded)[Window<V>::kLanes]) {
  constexpr std::size_t kLanes = Window<V>::kLanes;
  typename V::reg digits[kLanes + 1];
  for (std::size_t i = 0; i < kLanes; ++i) digits[i] = hex_digits(window.lane[i], c);
  digits[kLanes] = V::zero();
  for (std::size_t i = 0; i < kLanes; ++i) {
    decoded[i] = decode_in_place(window.lane[i], pair_values<V>(digits[i], digits[i + 1], c.high_nibble),
                                 c);
  }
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

// Copies `n` bytes, 64 at most, from `from` to `to`, in stores that overlap
// where `n` is not a multiple of their size.
template <class V>
TEXTSCAN_UNCHECKED_READS inline void copy_exactly(char *to, const char *from, unsigned n) {
  if (n >= 32) {
    constexpr unsigned kStep = V::kWidth;
    typename V::reg first[32 / kStep], last[32 / kStep];
    for (unsigned i = 0; i < 32 / kStep; ++i) {
      first[i] = V::load(from + i * kStep);
      last[i] = V::load(from + n - 32 + i * kStep);
    }
    for (unsigned i = 0; i < 32 / kStep; ++i) {
      V::store(to + i * kStep, first[i]);
      V::store(to + n - 32 + i * kStep, last[i]);
    }
  } else if (n >= 16) {
    using N = typename V::Narrow;
    const typename N::reg first = N::load(from), last = N::load(from + n - 16);
    N::store(to, first);
    N::store(to + n - 16, last);
  } else if (n >= 8) {
    copy_two_words<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    copy_two_words<std::uint32_t>(to, from, n);
  } else {
    for (unsigned i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Writes a window's compacted bytes at `w` exactly, through 64 bytes on the
// stack, and returns the end of what it wrote.
template <class N>
TEXTSCAN_UNCHECKED_READS inline char *write_exactly(char *w, const Decoded<N> &d) {
  alignas(32) char bytes[kBlock + 16];
  unsigned n = 0;
  for (unsigned i = 0; i < 4; ++i) {
    N::store(bytes + n, d.bytes[i]);
    n += d.count[i];
  }
  copy_exactly<N>(w, bytes, n);
  return w + n;
}

// Stores a window's compacted bytes straight into the text at `w`, each
// 16 as a whole vector, `w` moved on by the count of its bytes, and
// returns the new `w`. The bytes such a store puts behind those are not
// final, and the decoding of what follows writes over them, so this is
// for a window behind which at least 16 decoded bytes are known to follow;
// the stores end at w + 64 at most, so with `w` two characters in front of
// the window they leave the characters behind its 62 alone.
template <class N>
TEXTSCAN_UNCHECKED_READS inline char *store_straight(char *w, const Decoded<N> &d) {
  for (unsigned i = 0; i < 4; ++i) {
    N::store(w, d.bytes[i]);
    w += d.count[i];
  }
  return w;
}

// Appends a window's compacted bytes to `out`.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline void append_window(Output<N> &out,
                                                                         const Decoded<N> &d) {
  for (unsigned i = 0; i < 4; ++i) out.append(d.bytes[i], d.count[i]);
}

// A window's first 62 characters, where every '%' starts an escape,
// decoded and compacted. The digits of an escape there that lie behind the
// 62 are carried over to the next window.
template <class V>
TEXTSCAN_UNCHECKED_READS inline Decoded<typename V::Narrow> decoded_window(const Window<V> &window,
                                                                          std::uint64_t percents,
                                                                          unsigned &carried,
                                                                          const Bytes<V> &c) {
  const std::uint64_t escape_starts = percents & ~std::uint64_t{carried} & kWindowChars;
  const std::uint64_t pair_digits = escape_starts << 1 | escape_starts << 2 | carried;
  typename V::reg decoded[Window<V>::kLanes];
  decode_lanes(window, c, decoded);
  carried = static_cast<unsigned>(pair_digits >> kWindowAdvance);
  return compacted_window<V>(decoded, kWindowChars & ~pair_digits, c);
}

// Decodes the last `length` characters of the text, fewer than 64, the NUL
// behind them, in `window`: compacted as a window is, then written exactly.
// A '%' with fewer than two characters behind it is kept as it is, with
// what follows it. Returns the end of what it wrote, or nullptr, having
// written nothing, where escapes overlap.
template <class V>
TEXTSCAN_UNCHECKED_READS inline char *decode_last_window(char *w, const Window<V> &window,
                                                        std::uint64_t percents, unsigned length,
                                                        unsigned carried, const Bytes<V> &c) {
  const std::uint64_t text = (std::uint64_t{1} << length) - 1;
  percents &= text & ~std::uint64_t{carried};
  if (escapes_overlap(percents)) return nullptr;
  const std::uint64_t escape_starts = percents & text >> 2;
  const std::uint64_t truncated = percents & ~escape_starts;
  const std::uint64_t pair_digits = escape_starts << 1 | escape_starts << 2 | carried;
  typename V::reg decoded[Window<V>::kLanes];
  decode_lanes(window, c, decoded);
  if (truncated != 0) {
    // The bytes from the truncated escape on, as they are.
    const typename V::reg from = V::splat(static_cast<char>(lowest(truncated) - 1));
    for (std::size_t i = 0; i < Window<V>::kLanes; ++i) {
      decoded[i] = V::select(V::greater(V::load(kPlaces.at + i * V::kWidth), from),
                             window.lane[i], decoded[i]);
    }
  }
  return write_exactly(w, compacted_window<V>(decoded, text & ~pair_digits, c));
}

// Before a window without '%': the pending bytes and the first characters
// at `r` make a whole vector, and the next window starts behind them.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline const char *complete_pending(const char *r, Output<N> &out,
                                                            const Bytes<N> &c) {
  const unsigned n = out.pending.count;
  N::store(out.w, N::or_(out.pending.bytes, slide_up<N>(spaced(N::load(r), c), n)));
  out.w += 16;
  out.pending = {N::zero(), 0};
  return r + 16 - n;
}

// A window without '%' (nor digits carried into it): copied, each '+' a
// space, or first the pending bytes completed. Returns the read position
// behind what it took.
template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline const char *copy_whole_window(const char *r,
                                                             const Window<V> &window,
                                                             Output<typename V::Narrow> &out,
                                                             const Bytes<typename V::Narrow> &c) {
  if (out.pending.count != 0) return complete_pending(r, out, c);
  copy_window(window, out.w);
  out.w += kBlock;
  return r + kBlock;
}

// Whether the 64 characters at `r` hold no NUL, so that the text goes on
// behind them.
template <class V>
TEXTSCAN_UNCHECKED_READS inline bool goes_on(const char *r) {
  return end_before_next_page<V>(r) == nullptr && !Window<V>(r).holds_nul();
}

// Decodes the window at `r` that holds the text's NUL at `length`, with
// the digits `carried` at its front, and returns the end. The short text's
// first window and the loop's last take it, with the constants where they
// are used and in registers.
template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *decode_end_window(
    const char *r, const Window<V> &window, std::uint64_t percents, unsigned length,
    unsigned carried, Output<typename V::Narrow> &out, const Bytes<V> &c) {
  const Bytes<typename V::Narrow> n = narrowed(c);
  if (((percents & ((std::uint64_t{1} << length) - 1)) | carried) == 0)
    return decode_last_plain(r, length, out, n);
  if (length <= 16) {
    if (decode_last_chunk(V::group16(window.lane[0], 0), length, carried, out, n))
      return out.flush();
  } else if (char *end = decode_last_window(out.flush(), window, percents, length, carried, c)) {
    return end;
  }
  return decode_to_end(r, r + length, carried, out, n);
}

// The compacting decoder: every window and chunk in the register, but for
// windows with overlapping escapes.
template <class V>
TEXTSCAN_UNCHECKED_READS char *decode_form_compacting(char *text) {
  using N = typename V::Narrow;
  const char *r = text;
  alignas(16) char scratch[16];
  Output<N> out{text, {N::zero(), 0}, scratch};
  unsigned carried = 0;  // digits at r of an escape in front of it
  const typename V::reg nul = V::zero(), percent = V::splat('%');
  // A text that ends in its first window takes the constants where they
  // are used, and one of 16 characters at most is a single last chunk; a
  // longer text holds the constants in registers.
  if (end_before_next_page<V>(r) == nullptr) {
    const Window<V> window(r);
    if (const std::uint64_t nuls = window.equal(nul))
      return decode_end_window(r, window, window.equal(percent), lowest(nuls), 0, out,
                               byte_constants<V>());
  }
  // The steps of 16 bytes take the constants' first 16 bytes where they
  // use them (narrowed(), which costs no instruction): held apart from
  // the loop's, they would take registers of their own.
  const Bytes<V> c = held(byte_constants<V>());
  for (;;) {
    const char *end = end_before_next_page<V>(r);
    if (end != nullptr) return decode_to_end(r, end, carried, out, narrowed(c));
    const Window<V> window(r);
    const std::uint64_t nuls = window.equal(nul), percents = window.equal(percent);
    if (nuls != 0) return decode_end_window(r, window, percents, lowest(nuls), carried, out, c);
    if ((percents | carried) == 0) {
      r = copy_whole_window(r, window, out, narrowed(c));
    } else if (escapes_overlap(percents)) {
      r = decode_bytes_from(r, r + kBlock - 2, carried, out);
    } else if (r - out.w >= 2 && goes_on<V>(r + kBlock)) {
      // 64 characters follow the window, which decode to at least 21
      // bytes, and the writing is two characters behind the reading: the
      // window's stores may go straight into the text.
      if (out.pending.count != 0) out.flush();
      out.w = store_straight(out.w, decoded_window(window, percents, carried, c));
      r += kWindowAdvance;
    } else {
      append_window(out, decoded_window(window, percents, carried, c));
      r += kWindowAdvance;
    }
  }
}

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_DECODE_SIMD_H_
