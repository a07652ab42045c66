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
//   shuffle, takes the byte loop here too). The pairs of escapes among
//   them end within the window; where such a pair reaches past the 62, its
//   digits there are carried over to the next window, which starts behind
//   the 62.
// The decoded bytes of each 16 are moved together, the escapes' pairs left
// out, and written one of three ways:
// - where at least 64 characters follow the window, each 16 is stored
//   straight into the text as a whole vector, behind the one before. The
//   bytes that a store puts behind its decoded ones are not final: the next
//   store writes over them, and what follows the window decodes to at least
//   21 bytes, which write over the last of them. The stores end 64 bytes
//   behind the writing position at most, which is two characters in front
//   of the reading one, so they never reach a character not yet read. A
//   16-byte type (SSSE3, NEON) decodes such a window a lane at a time and
//   stores each 8 as 8 bytes, so that 34 characters behind the window do
//   (decode_straight()); and its first window, where the writing is at the
//   reading, so too but for the last 8 bytes, which it collects (below);
// - the window that holds the NUL is decoded whole into 64 bytes on the
//   stack, which are copied to the text exactly (a text of 16 characters at
//   most in one 16-byte register);
// - otherwise they are collected in a register until they make a whole
//   vector, which is stored; a store of fewer bytes goes to a scratch
//   vector on the stack instead, chosen by a select rather than a branch,
//   and what is left at the end is written exactly.
// So nothing is written behind the decoded text's NUL: the bytes there
// keep their old values.
//
// No load reaches into a page that the text does not touch: a window is
// loaded only where its bytes lie in the page of its first byte, or where
// the text is known to go on into the next page. Where the text ends in
// front of the next page and the window would reach into it, the aligned
// block in front of that page, which holds the rest of the text, is
// decoded as the window that holds the NUL, its bytes in front of the
// reading position left out. The bytes a load takes in behind the NUL
// decide nothing.
//
// A text that does not start with a '+' or '%' and ends in the 16 bytes at
// its first character or at its first '+' or '%', in its page, takes none
// of this: where V has a byte shuffle it is decoded in one 16-byte
// register and written exactly (decode_text(), decode_in_register()); with
// a 32-byte V, one that ends in its first register, in the two halves of
// that register (decode_in_two_registers()). A text that starts with a '+'
// or '%' and ends in its first 16 bytes is decoded in one register too, as
// the first thing the loop does with its first window.
//
// The decoder by the web's rules (generic/decode_strict.h) runs the same loop
// over rules of its own (decode_compacting()). A text it decodes whose NUL
// lies 64 to 127 characters from where decoding starts takes no loop: its
// first window holds no NUL, the 64 characters behind it do, and the text
// is decoded in one step (StrictRules::two_windows()).
#ifndef TEXTSCAN_GENERIC_DECODE_H_
#define TEXTSCAN_GENERIC_DECODE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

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

// Whether the 64 characters at `r` hold no NUL, so that the text goes on
// behind them.
template <class V>
TEXTSCAN_UNCHECKED_READS inline bool no_nul_in_window(const char *r) {
  return end_before_next_page<V>(r) == nullptr && !Window<V>(r).holds_nul();
}

// The characters from bit `from` to bit `to` of a window, `to` below 64.
TEXTSCAN_UNCHECKED_READS inline std::uint64_t bits_from_to(unsigned from, unsigned to) {
  return ((std::uint64_t{1} << to) - 1) & ~((std::uint64_t{1} << from) - 1);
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

// The tables of the byte shuffles within each 16 bytes (V::shuffle16:
// PSHUFB on x86, TBL on arm64), whose index bytes with the top bit set
// give a zero byte.
constexpr char kZeroByte = static_cast<char>(0x80);

// For each 8-bit mask, the indices of its set bits in order, then zero
// bytes: the shuffle that moves the kept bytes of 8 to the front, picking
// from the first 8 bytes of 16 (kCompactLow) or from the second (each
// index 8 more, kCompactHigh), so that a shuffle of 16 loads its indices
// in two halves, the first 8's from one table and the second 8's from the
// other. Two objects, not one: GCC then holds each table's address, and
// an index into the second needs no addition.
struct CompactTable {
  std::uint64_t shuffle[256];
};

constexpr CompactTable make_compact_table(std::uint64_t from) {
  CompactTable t{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    std::uint64_t s = 0;
    unsigned n = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if ((kept >> i & 1u) != 0) s |= (from + i) << (8 * n++);
    }
    for (; n < 8; ++n) s |= std::uint64_t{0x80} << (8 * n);
    t.shuffle[kept] = s;
  }
  return t;
}

constexpr CompactTable kCompactLow = make_compact_table(0), kCompactHigh = make_compact_table(8);

// The shuffle that compacts the bytes of 16 at the set bits of `kept`
// (16 bits) in each half of 8: the first 8's kept bytes at its front, the
// second 8's at the front of its second 8.
template <class N>
TEXTSCAN_UNCHECKED_READS inline typename N::reg compact_halves_shuffle(unsigned kept) {
  return N::load_halves(&kCompactLow.shuffle[kept & 0xFFu], &kCompactHigh.shuffle[kept >> 8]);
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
alignas(16) constexpr char kShiftIndices[48] = {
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

template <class N>
TEXTSCAN_UNCHECKED_READS inline typename N::reg shift_up(typename N::reg x, unsigned n) {
  return N::shuffle16(x, N::load(kShiftIndices + 16 - n));
}

template <class N>
TEXTSCAN_UNCHECKED_READS inline typename N::reg last_to_front(typename N::reg x, unsigned n) {
  return N::shuffle16(x, N::load(kShiftIndices + 32 - n));
}

// Whether T's select takes three instructions (AND, AND NOT, OR: x86
// without SSE4.1's byte blend), so that the decoders rather mask a
// difference in, where they can, which takes two.
template <class T, class = void>
struct SelectsByMasks : std::false_type {};
template <class T>
struct SelectsByMasks<T, std::void_t<decltype(T::kSelectsByMasks)>>
    : std::integral_constant<bool, T::kSelectsByMasks> {};

// The byte constants of the form decoders, in registers of T (V or its
// Narrow type, the 16-byte type of the compacting decoder's output and of
// its steps of 16: V itself where V is 16 bytes wide). The loops hold them
// in registers (in_registers()); GCC would otherwise build each again at
// each use.
template <class T>
struct FormConstants {
  using reg = typename T::reg;
  // Where T selects by masks (SelectsByMasks), `space` is what a '+' gets
  // added to become a space; `letters` is 0x40, what the letters are
  // greater than, rather than 'A'; fold_case and letter_digit are 0x20 and 7,
  // what tells a letter's digit from the one it would have below 'A'; and
  // digit_base is 5, so that hex_digits() gives each digit 0x2B more,
  // which makes a pair's value come out 0x25, a '%', less (pair_values():
  // 17 * 0x2B is 0x2DB), ready to be added to the '%'. Elsewhere digit_base
  // is '0', as zero_digit always is (the strict decoders' digits).
  reg percent, plus, space;
  reg letters, zero_digit, digit_base, fold_case, letter_digit, high_nibble;
};

template <class T>
TEXTSCAN_UNCHECKED_READS inline FormConstants<T> form_constants() {
  constexpr bool kMasks = SelectsByMasks<T>::value;
  return {T::splat('%'),
          T::splat('+'),
          T::splat(static_cast<char>(kMasks ? ' ' - '+' : ' ')),
          T::splat(kMasks ? 0x40 : 0x41),
          T::splat(0x30),
          T::splat(kMasks ? 0x30 - 0x2B : 0x30),
          T::splat(static_cast<char>(kMasks ? 0x20 : 0xDF)),
          T::splat(kMasks ? 0x07 : 0x37),
          T::splat(static_cast<char>(0xF0))};
}

// The constants in registers. A decoding leaves out those it does not use.
template <class T>
TEXTSCAN_UNCHECKED_READS inline FormConstants<T> in_registers(const FormConstants<T> &c) {
  return {T::hold(c.percent),   T::hold(c.plus),         T::hold(c.space),
          T::hold(c.letters),   T::hold(c.zero_digit),   T::hold(c.digit_base),
          T::hold(c.fold_case), T::hold(c.letter_digit), T::hold(c.high_nibble)};
}

// The constants of V in registers of its Narrow type: their first 16 bytes.
template <class V>
TEXTSCAN_UNCHECKED_READS inline FormConstants<typename V::Narrow> narrowed(
    const FormConstants<V> &c) {
  static_assert(SelectsByMasks<V>::value == SelectsByMasks<typename V::Narrow>::value,
                "the constants mean the same in both types");
  return {V::group16(c.percent, 0),   V::group16(c.plus, 0),         V::group16(c.space, 0),
          V::group16(c.letters, 0),   V::group16(c.zero_digit, 0),   V::group16(c.digit_base, 0),
          V::group16(c.fold_case, 0), V::group16(c.letter_digit, 0), V::group16(c.high_nibble, 0)};
}

template <class T>
TEXTSCAN_UNCHECKED_READS inline const FormConstants<T> &form_of(const FormConstants<T> &c) {
  return c;
}

// Each '+' turned into a space.
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg spaced(typename T::reg x,
                                                       const FormConstants<T> &c) {
  if constexpr (SelectsByMasks<T>::value) return T::add(x, T::and_(T::eq(x, c.plus), c.space));
  return T::select(T::eq(x, c.plus), c.space, x);
}

// A window of 64 characters, copied to `w` with each '+' turned into a
// space.
template <class V>
TEXTSCAN_UNCHECKED_READS inline void copy_window(const Window<V> &window, char *w,
                                                 const FormConstants<V> &c) {
  for (std::size_t i = 0; i < Window<V>::kLanes; ++i)
    V::store(w + i * V::kWidth, spaced(window.lane[i], c));
}

// The copying decoder: windows without '%' in the register, everything else
// in the byte loop.
template <class V>
TEXTSCAN_UNCHECKED_READS char *decode_form_copying(char *text) {
  const char *r = text;
  char *w = text;
  const FormConstants<V> c = form_constants<V>();
  while (end_before_next_page<V>(r) == nullptr) {
    const Window<V> window(r);
    if (window.equal(V::zero()) != 0) break;
    if (window.equal(c.percent) == 0) {
      copy_window(window, w, c);
      r += kBlock;
      w += kBlock;
    } else {
      const Cursor next = decode_bytes(r, w, r + kBlock - 2);
      r = next.r;
      w = next.w;
    }
  }
  return decode_rest_bytewise(r, w);
}

// The digit value of each byte as a character of a pair, modulo 256; where
// T selects by masks, 0x2B more (FormConstants::digit_base).
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg hex_digits(typename T::reg x,
                                                           const FormConstants<T> &c) {
  const typename T::reg from_0 = T::sub(x, c.digit_base);
  if constexpr (SelectsByMasks<T>::value) {
    // From 'A' on, (x & 0xDF) - 0x37 is from_0 less (x & 0x20) + 7.
    const typename T::reg from_a = T::greater(x, c.letters);
    return T::sub(from_0, T::and_(T::add(T::and_(x, c.fold_case), c.letter_digit), from_a));
  }
  const typename T::reg below_a = T::greater(c.letters, x);
  const typename T::reg from_a = T::sub(T::and_(x, c.fold_case), c.letter_digit);
  return T::select(below_a, from_0, from_a);
}

// Byte i: the value of the pair at bytes i + 1 and i + 2, from the digits
// of a register and of the one behind it (from hex_digits(), 0x25 less
// where T selects by masks).
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg pair_values(typename T::reg digits,
                                                            typename T::reg next_digits,
                                                            typename T::reg high_nibble) {
  const typename T::reg high = T::template shift_in<1>(digits, next_digits);
  const typename T::reg low = T::template shift_in<2>(digits, next_digits);
  return T::add(T::times_16(high, high_nibble), low);
}

// Each byte decoded as if every '%' started an escape: the escape's value
// (from `values`, pair_values()) at its '%', a space for '+', every other
// byte as it is. Where T selects by masks, each is what its byte gets
// added.
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg decode_in_place(typename T::reg x,
                                                                typename T::reg values,
                                                                const FormConstants<T> &c) {
  if constexpr (SelectsByMasks<T>::value)
    return T::add(spaced(x, c), T::and_(T::eq(x, c.percent), values));
  return T::select(T::eq(x, c.percent), values, spaced(x, c));
}

// The bytes of `x` at the set bits of `kept` (one bit for each byte), in
// order at the front of each 16, zero bytes behind them: each half of 8
// compacted by the table, then the gap between them closed.
template <class T>
TEXTSCAN_UNCHECKED_READS inline typename T::reg compact(typename T::reg x, std::uint32_t kept) {
  using N = typename T::Narrow;
  constexpr std::size_t kGroups = T::kWidth / 16;
  typename N::reg shuffles[kGroups], gaps[kGroups];
  for (std::size_t g = 0; g < kGroups; ++g) {
    const unsigned group = kept >> (16 * g) & 0xFFFFu;
    shuffles[g] = compact_halves_shuffle<N>(group);
    gaps[g] = N::load(kCloseGap.shuffle[N::count16(group & 0xFFu)]);
  }
  return T::shuffle16(T::shuffle16(x, T::join16(shuffles)), T::join16(gaps));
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
    const reg front = N::or_(pending.bytes, shift_up<N>(decoded, n));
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

  // Writes the pending bytes exactly, from the register, in two stores of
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

// Copies the last `length` characters at `r`, fewer than 64 and no '%'
// among them, each '+' turned into a space, in a window that may be
// loaded, and returns the end.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *copy_last(const char *r,
                                                                       unsigned length,
                                                                       Output<N> &out,
                                                                       const FormConstants<N> &c) {
  for (; length >= 16; length -= 16, r += 16) out.append(spaced(N::load(r), c), 16);
  const typename N::reg first = N::load(reinterpret_cast<const char *>(kFirstBytes) + 16 - length);
  out.append(N::and_(spaced(N::load(r), c), first), length);
  return out.flush();
}

// Before a window without '%': the pending bytes and the first characters
// at `r` make a whole vector, and the next window starts behind them.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline const char *complete_pending(
    const char *r, Output<N> &out, const FormConstants<N> &c) {
  const unsigned n = out.pending.count;
  N::store(out.w, N::or_(out.pending.bytes, shift_up<N>(spaced(N::load(r), c), n)));
  out.w += 16;
  out.pending = {N::zero(), 0};
  return r + 16 - n;
}

// A window without '%' (nor digits carried into it): copied, each '+' a
// space, or first the pending bytes completed. Returns the read position
// behind what it took.
template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline const char *copy_whole_window(
    const char *r, const Window<V> &window, Output<typename V::Narrow> &out,
    const FormConstants<V> &c) {
  if (out.pending.count != 0) return complete_pending(r, out, narrowed(c));
  copy_window(window, out.w, c);
  out.w += kBlock;
  return r + kBlock;
}

// A window decoded in place, in V's registers (each escape's value at its
// '%', a space for '+', every other byte as it is), and the bits of the
// escapes that start in it.
template <class V>
struct InPlace {
  typename V::reg bytes[Window<V>::kLanes];
  std::uint64_t escape_starts;
};

// A window's bytes compacted in its four 16s: `bytes[i]` holds the kept
// bytes of 16 at its front, `count[i]` of them.
template <class N>
struct Decoded {
  typename N::reg bytes[4];
  unsigned count[4];
};

// The bytes of a window decoded in place at the set bits of `kept`,
// compacted.
template <class V>
TEXTSCAN_UNCHECKED_READS inline Decoded<typename V::Narrow> compacted_window(const InPlace<V> &d,
                                                                             std::uint64_t kept) {
  constexpr std::size_t kGroups = V::kWidth / 16;
  Decoded<typename V::Narrow> out;
  for (std::size_t i = 0; i < Window<V>::kLanes; ++i) {
    const auto lane_kept = static_cast<std::uint32_t>(kept >> (V::kWidth * i));
    const typename V::reg compacted = compact<V>(d.bytes[i], lane_kept);
    for (std::size_t g = 0; g < kGroups; ++g) {
      out.bytes[kGroups * i + g] = V::group16(compacted, static_cast<unsigned>(g));
      out.count[kGroups * i + g] = V::count16(lane_kept >> (16 * g) & 0xFFFFu);
    }
  }
  return out;
}

// A window's first 62 characters decoded and compacted: the pairs of the
// escapes that start there left out, and the digits `carried` at its
// front. The digits of an escape there that lie behind the 62 are carried
// over to the next window.
template <class V>
TEXTSCAN_UNCHECKED_READS inline Decoded<typename V::Narrow> compacted_front(const InPlace<V> &d,
                                                                            unsigned &carried) {
  const std::uint64_t escape_starts = d.escape_starts & kWindowChars;
  const std::uint64_t pair_digits = escape_starts << 1 | escape_starts << 2 | carried;
  carried = static_cast<unsigned>(pair_digits >> kWindowAdvance);
  return compacted_window(d, kWindowChars & ~pair_digits);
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
// The characters of a window decoded in place from bit `from` to the
// text's NUL at bit `length`, the digits `carried` at `from` left out,
// compacted and written to `w` exactly. Returns the end of what it wrote.
template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *write_decoded_last(
    char *w, const InPlace<V> &d, unsigned from, unsigned length, unsigned carried) {
  const std::uint64_t text = bits_from_to(from, length);
  const std::uint64_t escape_starts = d.escape_starts & text;
  const std::uint64_t pair_digits =
      escape_starts << 1 | escape_starts << 2 | std::uint64_t{carried} << from;
  return write_exactly(w, compacted_window(d, text & ~pair_digits));
}

// Two 16-byte registers decoded in place, as InRegister.
template <class T>
struct InTwoRegisters {
  typename T::reg low, high;
  std::uint32_t escape_starts;
  bool ok;
};

// The characters of one 16-byte register decoded in place, and
// the bits of the escapes that start in it; `ok` false where the rules leave
// them to the byte loop.
template <class T>
struct InRegister {
  typename T::reg decoded;
  std::uint32_t escape_starts;
  bool ok;
};

// The same for the characters of one 16-byte register decoded in place,
// `decoded`, with the escapes `escape_starts`: the text of `length`
// characters (16 at most) at its front, the digits `carried` at its
// front left out, appended to `out`.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline void append_decoded_last16(
    Output<N> &out, typename N::reg decoded, unsigned escape_starts, unsigned length,
    unsigned carried) {
  const unsigned text = (1u << length) - 1;
  escape_starts &= text;
  const unsigned kept = text & ~(escape_starts << 1 | escape_starts << 2 | carried);
  out.append(compact<N>(decoded, kept), N::count16(kept));
}

// Stores a window's compacted bytes into the text at `w`, each 16 as a
// whole vector, `w` moved on by the count of its bytes, and returns the
// new `w`. The bytes such a store puts behind those are not final, and the
// decoding of what follows writes over them, so this is for a window
// behind which at least 16 decoded bytes are known to follow; the stores
// end at w + 64 at most, so with `w` two characters in front of the window
// they leave the characters behind its 62 alone.
template <class N>
TEXTSCAN_UNCHECKED_READS inline char *store_into_text(char *w, const Decoded<N> &d) {
  for (unsigned i = 0; i < 4; ++i) {
    N::store(w, d.bytes[i]);
    w += d.count[i];
  }
  return w;
}

// A window's first 62 characters decoded and stored straight into the
// text at `w`, as store_into_text() does, but a lane of V at a time, from
// the lane's decoding (Rules::digits() and Rules::decode_lane()) to its
// stores: the registers then hold one lane's work, not the window's. The
// kept bytes of each 8 are compacted by one shuffle of 16 (the halves'
// indices loaded from the table apart) and stored as 8 bytes, behind the
// kept bytes before them; the stores end at w + 64 at most. The pairs of
// the escapes that start in the 62 are left out, and the digits `carried`
// at the window's front; the digits of an escape there that lie behind the
// 62 are carried over to the next window. Returns the new `w`.
//
// With kLastPending, the kept bytes of the window's last 8 are not stored
// but left in `last`, zero bytes behind them, and the stores end at w + 56
// at most: so where the writing is less than two characters behind the
// reading (the text's first window), the window's stores still reach no
// character not yet read.
template <class Rules, bool kLastPending = false, class V, class C>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *decode_into_text(
    char *w, const Window<V> &window, std::uint64_t percents, unsigned &carried, const C &c,
    Pending<typename V::Narrow> *last = nullptr) {
  using N = typename V::Narrow;
  constexpr std::size_t kLanes = Window<V>::kLanes;
  constexpr unsigned kWidth = static_cast<unsigned>(V::kWidth);
  constexpr std::uint64_t kLaneBits = (std::uint64_t{1} << kWidth) - 1;
  // The digits at the lane's front of an escape in front of it; in the
  // first lane they may be a '%' (FormRules), which starts no escape. Where
  // the escapes start at the window's '%' (Rules::kStartsAtPercents), the
  // bytes kept are known before the lanes are decoded.
  std::uint64_t pair_digits = carried, kept_in_window = 0;
  if constexpr (Rules::kStartsAtPercents) {
    const std::uint64_t starts = percents & ~pair_digits & kWindowChars;
    pair_digits = starts << 1 | starts << 2 | pair_digits;
    kept_in_window = ~pair_digits & kWindowChars;
    carried = static_cast<unsigned>(pair_digits >> kWindowAdvance);
  }
  auto digits = Rules::digits(window.lane[0], c);
  for (std::size_t i = 0; i < kLanes; ++i) {
    const auto next =
        i + 1 < kLanes ? Rules::digits(window.lane[i + 1], c) : Rules::template no_digits<V>();
    std::uint64_t starts = percents >> (kWidth * i) & kLaneBits;
    const typename V::reg bytes = Rules::decode_lane(window.lane[i], digits, next, starts, c);
    digits = next;
    unsigned kept;
    if constexpr (Rules::kStartsAtPercents) {
      kept = static_cast<unsigned>(kept_in_window >> (kWidth * i) & kLaneBits);
    } else {
      starts &= (kWindowChars >> (kWidth * i)) & (i == 0 ? ~pair_digits : ~std::uint64_t{0});
      pair_digits = starts << 1 | starts << 2 | pair_digits;
      kept = static_cast<unsigned>(~pair_digits & kWindowChars >> (kWidth * i) & kLaneBits);
      // The next window starts behind the 62: the last lane carries its
      // digits from there.
      pair_digits >>= i + 1 < kLanes ? kWidth : kWindowAdvance - kWidth * i;
      if (i + 1 == kLanes) carried = static_cast<unsigned>(pair_digits);
    }
    for (unsigned g = 0; g < kWidth / 16; ++g) {
      const unsigned group = kept >> (16 * g) & 0xFFFFu;
      const typename N::reg compacted =
          N::shuffle16(V::group16(bytes, g), compact_halves_shuffle<N>(group));
      N::store8(w, compacted);
      w += N::count16(group & 0xFFu);
      if (kLastPending && i + 1 == kLanes && g + 1 == kWidth / 16) {
        const typename N::reg to_front =
            N::load_halves(&kCompactHigh.shuffle[group >> 8], &kCompactLow.shuffle[0]);
        *last = {N::shuffle16(V::group16(bytes, g), to_front), N::count16(group >> 8)};
      } else {
        N::store8_high(w, compacted);
        w += N::count16(group >> 8);
      }
    }
  }
  return w;
}

// Whether the 32 characters behind the window at `r` hold no NUL, and
// whether the window does not either; the 96 characters at `r` (kLooked)
// may be loaded.
constexpr std::size_t kLooked = kBlock + 32;

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline typename V::reg least_of_32_behind(
    const char *r) {
  return V::min(V::load(r + kBlock), V::load(r + kBlock + 16));
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline bool no_nul_in_32_behind(const char *r) {
  return V::bits(V::eq(least_of_32_behind<V>(r), V::zero())) == 0;
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline bool no_nul_with_32_behind(
    const char *r, const Window<V> &window) {
  typename V::reg least = least_of_32_behind<V>(r);
  for (std::size_t i = 0; i < Window<V>::kLanes; ++i) least = V::min(least, window.lane[i]);
  return V::bits(V::eq(least, V::zero())) == 0;
}

// The steady state of the compacting loop for a 16-byte type, from `r`,
// where the writing is two characters behind the reading and nothing is
// pending: each window straight into the text (decode_into_text()), as
// long as the 96 characters at `r` lie in its page and hold no NUL, so
// that at least 34 characters follow the window's 62, which decode to at
// least 11 bytes, over the fewer than 8 that the window's last store puts
// behind its decoded ones. A window without '%' is copied whole. The
// window's own characters are looked at for the NUL along with the 32
// behind it, and no other test is taken. Returns where the loop must take
// over again: in front of a window that holds a NUL or reaches near one,
// the page's end, or overlapping escapes (FormRules).
template <class Rules, class V, class C>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline const char *decode_straight(
    const char *r, char *&w, unsigned &carried, const C &c) {
  static_assert(V::kWidth == 16, "the 32 characters behind the window are two lanes");
  static_assert((kLooked - kWindowAdvance - 2) / 3 >= 8, "what follows writes over the last store");
  for (;;) {
    if (!fits_page(r, kLooked)) return r;
    const Window<V> window(r);
    if (!no_nul_with_32_behind(r, window)) return r;
    const std::uint64_t percents = window.equal(form_of(c).percent);
    if ((percents | carried) == 0) {
      copy_window(window, w, form_of(c));
      r += kBlock;
      w += kBlock;
      continue;
    }
    if constexpr (Rules::kOverlaps) {
      if (escapes_overlap(percents)) return r;
    }
    w = decode_into_text<Rules>(w, window, percents, carried, c);
    r += kWindowAdvance;
  }
}

// Appends a window's compacted bytes to `out`.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline void append_window(Output<N> &out,
                                                                          const Decoded<N> &d) {
  for (unsigned i = 0; i < 4; ++i) out.append(d.bytes[i], d.count[i]);
}

// Decodes the window at `r` that holds the text's NUL at `length`, with
// the '%' bits `percents` and the digits `carried` at its front, and
// returns the end: a window without '%' copied, a text of 16 characters at
// most decoded in one 16-byte register, a longer one as a whole window,
// and where Rules cannot (escapes that overlap), by the byte loop. The
// short text's first window and the loop's last take it, with the
// constants where they are used and in registers.
template <class Rules, class V, class C>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *decode_last(
    const char *r, const Window<V> &window, std::uint64_t percents, unsigned length,
    unsigned carried, Output<typename V::Narrow> &out, const C &c) {
  const auto n = narrowed(c);
  if (((percents & bits_from_to(0, length)) | carried) == 0)
    return copy_last(r, length, out, form_of(n));
  if (length <= 16) {
    const InRegister<typename V::Narrow> d =
        Rules::last_in_register(V::group16(window.lane[0], 0), length, carried, n);
    if (d.ok) {
      append_decoded_last16(out, d.decoded, d.escape_starts, length, carried);
      return out.flush();
    }
  } else if (char *end = Rules::write_last(out.flush(), window, 0, length, carried, c)) {
    return end;
  }
  return Rules::rest(r + V::count16(carried), out.flush());
}

// Decodes the rest of the text, from `r` to its NUL at `end`, where the
// window at `r` would reach into a page the text does not touch: in the
// aligned block in front of that page, which holds it.
template <class Rules, class V, class C>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *decode_page_end(
    const char *r, const char *end, unsigned carried, Output<typename V::Narrow> &out, const C &c) {
  const Window<V> block(block_of(r));
  const unsigned from = offset_in_block(r);
  if (char *last = Rules::write_last(out.flush(), block, from,
                                     from + static_cast<unsigned>(end - r), carried, c))
    return last;
  return Rules::rest(r + V::count16(carried), out.flush());
}

// Whether T has a byte shuffle (T::shuffle16), which compacting takes.
template <class T, class = void>
struct Shuffles : std::false_type {};
template <class T>
struct Shuffles<T, std::void_t<decltype(sizeof(&T::shuffle16))>> : std::true_type {};

// Stores `kSize` bytes from `bytes` + `at`, where `at` is the bytes of `n`
// above kSize's bit, at `w` + `at` where `n` has that bit and into
// `scratch` where not.
template <unsigned kSize>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline void store_for_bit(char *w,
                                                                          const char *bytes,
                                                                          unsigned n,
                                                                          char *scratch) {
  const unsigned at = n & ~(2 * kSize - 1);
  char *to = (n & kSize) != 0 ? w + at : scratch;
  std::memcpy(to, bytes + at, kSize);
}

// Writes the first `n` bytes of `x`, fewer than 16, exactly at `w`, with
// no branch on `n`: a store of 8, 4, 2 and 1 bytes for each bit of `n`,
// each behind those of the higher bits, and those of the bits `n` lacks
// into a scratch vector on the stack, each target chosen by a select.
// Which sizes a short text's decoding writes is as hard to predict as its
// escapes; the loop's last window, whose sizes repeat from one text to the
// next, takes Output::flush().
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline void write_below_16(char *w,
                                                                           typename N::reg x,
                                                                           unsigned n) {
  alignas(16) char bytes[16];
  alignas(16) char scratch[16];
  N::store(bytes, x);
  store_for_bit<8>(w, bytes, n, scratch);
  store_for_bit<4>(w, bytes, n, scratch);
  store_for_bit<2>(w, bytes, n, scratch);
  store_for_bit<1>(w, bytes, n, scratch);
}

// Writes the first `n` bytes of `low` and then `high`, fewer than 32, at
// `w` exactly, as write_below_16() does, with a store of 16 bytes more for
// that bit of `n`.
template <class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline void write_below_32(char *w,
                                                                           typename N::reg low,
                                                                           typename N::reg high,
                                                                           unsigned n) {
  alignas(16) char bytes[32];
  alignas(16) char scratch[16];
  N::store(bytes, low);
  N::store(bytes + 16, high);
  store_for_bit<16>(w, bytes, n, scratch);
  store_for_bit<8>(w, bytes, n, scratch);
  store_for_bit<4>(w, bytes, n, scratch);
  store_for_bit<2>(w, bytes, n, scratch);
  store_for_bit<1>(w, bytes, n, scratch);
}

// A text that ends in the 16-byte register `x`, loaded from its page: its
// NUL at `length`, and a '+' or a '%' in front of it. Decoded in the
// register and written exactly, with its NUL: the '+' turned into spaces
// in place, or the escapes' values compacted with the characters between
// them. Returns the decoded text's end, or nullptr, having written
// nothing, where the rules leave the text to the byte loop (escapes that
// overlap).
template <class Rules, class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *decode_in_register(char *text,
                                                                                typename N::reg x,
                                                                                unsigned length) {
  const auto c = Rules::template constants<N>();
  const unsigned chars = (1u << length) - 1;
  if ((N::bits(N::eq(x, form_of(c).percent)) & chars) == 0) {
    write_below_16<N>(text, spaced(x, form_of(c)), length);
    return text + length;
  }
  const InRegister<N> d = Rules::last_in_register(x, length, 0, c);
  if (!d.ok) return nullptr;
  const unsigned escape_starts = d.escape_starts & chars;
  const unsigned kept = chars & ~(escape_starts << 1 | escape_starts << 2);
  const unsigned n = N::count16(kept);
  write_below_16<N>(text, compact<N>(d.decoded, kept), n);
  text[n] = '\0';
  return text + n;
}

// Whether Rules decodes a text in two 16-byte registers
// (last_in_two_registers()).
template <class Rules, class T, class = void>
struct InTwo : std::false_type {};
template <class Rules, class T>
struct InTwo<Rules, T,
             std::void_t<decltype(Rules::template last_in_two_registers<T>(
                 std::declval<typename T::reg>(), std::declval<typename T::reg>(), 0u,
                 std::declval<const FormConstants<T> &>()))>> : std::true_type {};

// A text of 16 to 31 characters, its NUL at `length`, in the 16-byte
// registers `low` and `high`, loaded from its page, a '+' or a '%' in
// front of its NUL: decoded in them and written exactly, as
// decode_in_register() does. Returns the decoded text's end, or nullptr,
// having written nothing, where the rules leave the text to the byte loop.
template <class Rules, class N>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *decode_in_two_registers(
    char *text, typename N::reg low, typename N::reg high, unsigned length) {
  const auto c = Rules::template constants<N>();
  const std::uint32_t chars = (std::uint32_t{1} << length) - 1;
  const std::uint32_t percents =
      (N::bits(N::eq(low, form_of(c).percent)) | N::bits(N::eq(high, form_of(c).percent)) << 16) &
      chars;
  if (percents == 0) {
    N::store(text, spaced(low, form_of(c)));
    write_below_16<N>(text + 16, spaced(high, form_of(c)), length - 16);
    return text + length;
  }
  const InTwoRegisters<N> d = Rules::last_in_two_registers(low, high, length, c);
  if (!d.ok) return nullptr;
  const std::uint32_t escape_starts = d.escape_starts & chars;
  const std::uint32_t kept = chars & ~(escape_starts << 1 | escape_starts << 2);
  const unsigned first = kept & 0xFFFFu, second = kept >> 16;
  const unsigned n = N::count16(first);
  const typename N::reg a = compact<N>(d.low, first), b = compact<N>(d.high, second);
  const unsigned total = n + N::count16(second);
  write_below_32<N>(text, N::or_(a, shift_up<N>(b, n)), last_to_front<N>(b, n), total);
  text[total] = '\0';
  return text + total;
}

// Whether Rules decodes a text whose NUL lies 64 to 127 characters from
// its start in one step (two_windows()), where V has a byte shuffle.
template <class Rules, class V, class = void>
struct TwoWindows : std::false_type {};
template <class Rules, class V>
struct TwoWindows<Rules, V, std::void_t<decltype(Rules::template two_windows<V>(nullptr, 0u))>>
    : Shuffles<typename V::Narrow> {};

// The compacting decoder's loop, for vector types with a byte shuffle
// (V::shuffle16), over the rules of a decoding (FormRules below, and
// StrictRules in generic/decode_strict.h), which say:
// - constants<T>(): the byte constants, which hold FormConstants
//   (form_of());
// - kOverlaps and decode_bytes_window(): whether escapes can overlap, so
//   that the byte loop decodes the windows where they do, and that byte
//   loop;
// - kStartsAtPercents: whether every '%' starts an escape (but for the
//   digits carried to a window);
// - in_place(): a window decoded in place; digits(), no_digits() and
//   decode_lane(): the same a lane at a time, from the digits of the lane
//   and of the one behind it (no_digits() behind the last), which gives
//   the bits of the escapes that start in the lane, given its '%' bits;
// - write_last(), last_in_register(): the text's last characters decoded,
//   in a window (and written) and in one 16-byte register (decoded in
//   place), which return nullptr and nothing, having written nothing,
//   where the byte loop must take them;
// - rest(): that byte loop, to the NUL;
// - two_windows(), where the rules have it (TwoWindows): a text whose NUL
//   lies 64 to 127 characters from its start decoded and ended in one
//   step, with no loop.
template <class Rules, class V>
TEXTSCAN_UNCHECKED_READS char *decode_compacting(char *text) {
  using N = typename V::Narrow;
  const char *r = text;
  alignas(16) char scratch[16];
  Output<N> out{text, {N::zero(), 0}, scratch};
  unsigned carried = 0;    // digits at r of an escape in front of it
  const char *looked = r;  // the text in front of it holds no NUL (two_windows())
  // A text that ends in its first window takes the constants where they
  // are used; a longer text holds them in registers.
  if (end_before_next_page<V>(r) == nullptr) {
    const Window<V> window(r);
    if (const std::uint64_t nuls = window.equal(V::zero())) {
      // A text of fewer than 16 characters, which begins with a '+' or a '%'
      // (decode_text() sends it here at once), decoded in one 16-byte
      // register and written exactly.
      if constexpr (Shuffles<N>::value && InTwo<Rules, N>::value) {
        const unsigned length = lowest(nuls);
        char *decoded = nullptr;
        if (length < 16) {
          decoded = decode_in_register<Rules, N>(text, V::group16(window.lane[0], 0), length);
        }
        if (decoded != nullptr) return decoded;
      }
      const auto c = Rules::template constants<V>();
      return decode_last<Rules>(r, window, window.equal(form_of(c).percent), lowest(nuls), 0, out,
                                c);
    }
    // A text whose NUL lies in the 64 characters behind its first window
    // takes no loop either; a longer one has the 128 characters looked at.
    if constexpr (TwoWindows<Rules, V>::value) {
      if (fits_page(r, 2 * kBlock)) {
        const Window<V> behind(r + kBlock);
        if (behind.holds_nul())
          return Rules::template two_windows<V>(
              text, static_cast<unsigned>(kBlock) + lowest(behind.equal(V::zero())));
        looked = r + 2 * kBlock;
      }
    }
  }
  // The steps of 16 bytes take the constants' first 16 bytes where they
  // use them (narrowed(), which costs no instruction): held apart from
  // the loop's, they would take registers of their own.
  const auto c = in_registers(Rules::template constants<V>());
  if constexpr (std::is_same_v<V, N>) {
    // The text's first window, where the writing is at the reading: all
    // but its last 8 bytes straight into the text, where decode_straight()
    // would take it, and the kept ones of the last 8 pending. Where the
    // window lies in its page, the look above found no NUL in it.
    if (fits_page(r, kLooked)) {
      const Window<V> window(r);
      if (no_nul_in_32_behind<V>(r)) {
        const std::uint64_t percents = window.equal(form_of(c).percent);
        if (percents != 0 && !(Rules::kOverlaps && escapes_overlap(percents))) {
          out.w = decode_into_text<Rules, true>(out.w, window, percents, carried, c, &out.pending);
          r += kWindowAdvance;
        }
      }
    }
  }
  // The text in front of `clear` holds no NUL, and may be loaded: a window
  // that ends there needs no look for the NUL or the page's end. The test
  // for the stores into the text looks at the 64 characters behind the
  // window, so the next window (62 on) ends there.
  const char *clear = looked > r ? looked : r;
  for (;;) {
    const bool seen = clear - r >= static_cast<std::ptrdiff_t>(kBlock);
    if (!seen) {
      const char *end = end_before_next_page<V>(r);
      if (__builtin_expect(end != nullptr, 0))
        return decode_page_end<Rules, V>(r, end, carried, out, c);
    }
    const Window<V> window(r);
    const std::uint64_t percents = window.equal(form_of(c).percent);
    if (!seen && window.holds_nul())
      return decode_last<Rules>(r, window, percents, lowest(window.equal(V::zero())), carried, out,
                                c);
    if ((percents | carried) == 0) {
      r = copy_whole_window(r, window, out, form_of(c));
      continue;
    }
    if constexpr (Rules::kOverlaps) {
      if (escapes_overlap(percents)) {
        r = Rules::decode_bytes_window(r, carried, out);
        continue;
      }
    }
    // Where the writing is two characters behind the reading (counting
    // the pending bytes) and 64 characters follow the window, which decode
    // to at least 21 bytes, the window's stores may go straight into the
    // text. The window is decoded in each branch: decoded in front of the
    // test, it would wait on the stack.
    if (r - (out.w + out.pending.count) >= 2 && no_nul_in_window<V>(r + kBlock)) {
      clear = r + 2 * kBlock;
      if constexpr (std::is_same_v<V, N>) {
        // The pending bytes go first, as a whole vector: the window, which
        // the store may reach into, is loaded, and its decoded bytes, at
        // least 20, write over those the store puts behind them.
        N::store(out.w, out.pending.bytes);
        out.w += out.pending.count;
        out.pending = {N::zero(), 0};
        out.w = decode_into_text<Rules>(out.w, window, percents, carried, c);
        r = decode_straight<Rules, V>(r + kWindowAdvance, out.w, carried, c);
        continue;
      } else {
        if (__builtin_expect(out.pending.count != 0, 0)) out.flush();
        out.w = store_into_text(
            out.w, compacted_front(Rules::in_place(window, percents, carried, c), carried));
      }
    } else {
      // A 16-byte type's lanes held (V::hold()): its other branch decodes
      // them a lane at a time, with the same digits, which GCC would
      // otherwise compute in front of the test and keep on the stack.
      Window<V> held = window;
      if constexpr (std::is_same_v<V, N>)
        for (auto &lane : held.lane) lane = V::hold(lane);
      append_window(out, compacted_front(Rules::in_place(held, percents, carried, c), carried));
    }
    r += kWindowAdvance;
  }
}

// The form decoder's rules: every '%' starts an escape, whatever follows
// it, but for a '%' with fewer than two characters behind it, which stays
// as it is with what follows it; where escapes overlap, the byte loop
// decodes.
struct FormRules {
  template <class T>
  TEXTSCAN_UNCHECKED_READS static FormConstants<T> constants() {
    return form_constants<T>();
  }

  static constexpr bool kOverlaps = true;
  static constexpr bool kStartsAtPercents = true;

  // The byte loop over the window at `r`, which holds no NUL, from behind
  // the digits carried to it; returns where it stopped.
  template <class N>
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS static const char *decode_bytes_window(
      const char *r, unsigned &carried, Output<N> &out) {
    const char *stop = r + kBlock - 2;
    r += N::count16(carried);
    carried = 0;
    const Cursor next = decode_bytes(r, out.flush(), stop);
    out.w = next.w;
    return next.r;
  }

  // A lane's digits, and a lane decoded as if every '%' started an escape:
  // its escapes start at its '%'.
  template <class V>
  TEXTSCAN_UNCHECKED_READS static typename V::reg digits(typename V::reg x,
                                                         const FormConstants<V> &c) {
    return hex_digits(x, c);
  }

  template <class V>
  TEXTSCAN_UNCHECKED_READS static typename V::reg no_digits() {
    return V::zero();
  }

  template <class V>
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS static typename V::reg decode_lane(
      typename V::reg x, typename V::reg digits, typename V::reg next, std::uint64_t &,
      const FormConstants<V> &c) {
    return decode_in_place(x, pair_values<V>(digits, next, c.high_nibble), c);
  }

  // The window's 64 bytes decoded as if every '%' started an escape, its
  // last pair of digits taken as followed by zero bytes; its escapes start
  // at its '%' but for the digits carried to it.
  template <class V>
  TEXTSCAN_UNCHECKED_READS static InPlace<V> in_place(const Window<V> &window,
                                                      std::uint64_t percents, unsigned carried,
                                                      const FormConstants<V> &c) {
    constexpr std::size_t kLanes = Window<V>::kLanes;
    typename V::reg digits[kLanes + 1];
    for (std::size_t i = 0; i < kLanes; ++i) digits[i] = hex_digits(window.lane[i], c);
    digits[kLanes] = V::zero();
    InPlace<V> d;
    for (std::size_t i = 0; i < kLanes; ++i) {
      d.bytes[i] = decode_in_place(window.lane[i],
                                   pair_values<V>(digits[i], digits[i + 1], c.high_nibble), c);
    }
    d.escape_starts = percents & ~std::uint64_t{carried};
    return d;
  }

  template <class V>
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS static char *write_last(
      char *w, const Window<V> &window, unsigned from, unsigned length, unsigned carried,
      const FormConstants<V> &c) {
    const std::uint64_t text = bits_from_to(from, length);
    const std::uint64_t percents =
        window.equal(c.percent) & text & ~(std::uint64_t{carried} << from);
    if (escapes_overlap(percents)) return nullptr;
    const std::uint64_t escape_starts = percents & text >> 2;
    const std::uint64_t truncated = percents & ~escape_starts;
    InPlace<V> d = in_place(window, escape_starts, 0, c);
    if (truncated != 0) {
      // The bytes from the truncated escape on, as they are.
      const typename V::reg at = V::splat(static_cast<char>(lowest(truncated) - 1));
      for (std::size_t i = 0; i < Window<V>::kLanes; ++i) {
        d.bytes[i] = V::select(V::greater(V::load(kPlaces.at + i * V::kWidth), at), window.lane[i],
                               d.bytes[i]);
      }
    }
    return write_decoded_last(w, d, from, length, carried);
  }

  // The register's text of `length` characters (16 at most),
  // the digits `carried` at its front left out, decoded in place; or
  // nothing (`ok` false) where its escapes overlap.
  template <class T>
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS static InRegister<T> last_in_register(
      typename T::reg x, unsigned length, unsigned carried, const FormConstants<T> &c) {
    const std::uint32_t text = (std::uint32_t{1} << length) - 1;
    const std::uint32_t percents = T::bits(T::eq(x, c.percent)) & text & ~carried;
    if (escapes_overlap(percents)) return {x, 0, false};
    const std::uint32_t escape_starts = percents & text >> 2;
    const std::uint32_t truncated = percents & ~escape_starts;
    const typename T::reg values = pair_values<T>(hex_digits(x, c), T::zero(), c.high_nibble);
    typename T::reg decoded = decode_in_place(x, values, c);
    if (truncated != 0) {
      const typename T::reg as_is =
          T::greater(T::load(kPlaces.at), T::splat(static_cast<char>(lowest(truncated) - 1)));
      decoded = T::select(as_is, x, decoded);
    }
    return {decoded, escape_starts, true};
  }

  // The same for a text of 16 to 31 characters in two 16-byte registers,
  // `low` and `high`: both decoded in place, the escapes that start in them
  // as one mask of 32 bits; nothing (`ok` false) where its escapes overlap.
  template <class T>
  TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS static InTwoRegisters<T> last_in_two_registers(
      typename T::reg low, typename T::reg high, unsigned length, const FormConstants<T> &c) {
    const std::uint32_t text = (std::uint32_t{1} << length) - 1;
    const std::uint32_t percents =
        (T::bits(T::eq(low, c.percent)) | T::bits(T::eq(high, c.percent)) << 16) & text;
    if (escapes_overlap(percents)) return {low, high, 0, false};
    const std::uint32_t escape_starts = percents & text >> 2;
    const std::uint32_t truncated = percents & ~escape_starts;
    const typename T::reg low_digits = hex_digits(low, c), high_digits = hex_digits(high, c);
    typename T::reg a =
        decode_in_place(low, pair_values<T>(low_digits, high_digits, c.high_nibble), c);
    typename T::reg b =
        decode_in_place(high, pair_values<T>(high_digits, T::zero(), c.high_nibble), c);
    if (truncated != 0) {
      const typename T::reg at = T::splat(static_cast<char>(lowest(truncated) - 1));
      a = T::select(T::greater(T::load(kPlaces.at), at), low, a);
      b = T::select(T::greater(T::load(kPlaces.at + 16), at), high, b);
    }
    return {a, b, escape_starts, true};
  }

  TEXTSCAN_UNCHECKED_READS static char *rest(const char *r, char *w) {
    return decode_rest_bytewise(r, w);
  }
};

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

// Decodes a text that ends in its first V register `x`, loaded from its
// page, its NUL bits `nuls`, from its first '+' or '%', `first`, and
// returns the decoded text's end. Where V has a byte shuffle and the text
// ends in the 16 bytes at its first character, or at `first` in the page,
// those are decoded in one register (decode_in_register()); otherwise, or
// where the rules refuse, the text is decoded by `decode`, as
// decode_and_end() does. Out of line, as that one is.
template <class V, class Rules, char *(*decode)(char *)>
TEXTSCAN_NOINLINE TEXTSCAN_UNCHECKED_READS char *decode_in_first_register(char *text, char *first,
                                                                          typename V::reg x,
                                                                          std::uint32_t nuls) {
  if constexpr (Shuffles<typename V::Narrow>::value) {
    using N = typename V::Narrow;
    const unsigned end = lowest(nuls);
    char *decoded = nullptr;
    if (end < 16) {
      decoded = decode_in_register<Rules, N>(text, V::group16(x, 0), end);
    } else if (end - static_cast<unsigned>(first - text) < 16 && fits_page(first, 16)) {
      decoded = decode_in_register<Rules, N>(first, N::load(first),
                                             end - static_cast<unsigned>(first - text));
    } else if constexpr (V::kWidth == 32 && InTwo<Rules, N>::value) {
      decoded = decode_in_two_registers<Rules, N>(text, V::group16(x, 0), V::group16(x, 1), end);
    }
    if (decoded != nullptr) return decoded;
  }
  char *end = decode(first);
  *end = '\0';
  return end;
}

// A variant's decoder of a whole text by `Rules`: `decode` at once where
// the text starts with a '+' or '%'; otherwise the scan up to its first
// '+' or '%', and from there decode_in_first_register() where the text
// ends in its first V register, `decode` where not.
template <class V, class Rules, char *(*decode)(char *)>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char *decode_text(char *text) {
  using reg = typename V::reg;
  // A text that starts with a '+' or '%', as dense ones often do, goes to
  // the decoder at once, without waiting on the look below.
  if (*text == '%' || *text == '+') return decode_and_end<decode>(text);
  char *first;
  if (fits_page(text, V::kWidth)) {
    const reg x = V::load(text);
    const std::uint32_t nuls = V::bits(V::eq(x, V::zero()));
    if (nuls != 0) {
      // The '+' and '%' in front of the NUL decide, their mask made from
      // the load in one step: whether a short text holds anything to
      // decode is as hard to predict as the text, and a branch that is
      // missed costs the time its test waits for.
      const std::uint32_t marks = V::bits(V::or_(V::eq(x, V::splat('%')), V::eq(x, V::splat('+'))));
      const std::uint32_t front = marks & ((nuls & (0 - nuls)) - 1);
      if (front == 0) return text + lowest(nuls);
      return decode_in_first_register<V, Rules, decode>(text, text + lowest(front), x, nuls);
    }
    const std::uint32_t stops =
        V::bits(V::eq(V::min(V::xor_(x, V::splat('%')), V::xor_(x, V::splat('+'))), V::zero()));
    if (stops != 0) return decode_and_end<decode>(text + lowest(stops));
    first = text + (find_either<V>(text + V::kWidth, '+', '%') - text);
  } else {
    first = first_to_decode<V>(text);
  }
  if (*first == '\0') return first;
  return decode_and_end<decode>(first);
}

// The compacting decoder: every window in the register, but for windows
// with overlapping escapes.
template <class V>
TEXTSCAN_UNCHECKED_READS char *decode_form_compacting(char *text) {
  return decode_compacting<FormRules, V>(text);
}

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_GENERIC_DECODE_H_
