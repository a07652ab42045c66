// The vector scans, written once over a vector type V and compiled for each
// instruction set in a file of its own (x86/sse2.cc, x86/avx2.cc, ...). V gives
// a register type `reg` of kWidth bytes, the handful of byte operations
// used below, and the bit operations on a 64-bit mask (popcount, prefix
// XOR) in the fastest form its instruction set has.
//
// A scan first looks at one register or a few at the first character, each
// where it lies in the page of its first byte, which answers a short text
// with a load or two and no byte loop. Then it looks at 64-byte windows,
// one bit per byte in a 64-bit mask: the first at the next character when
// its 64 bytes lie in one page; otherwise, and for every window after the
// first, the aligned 64-byte block that holds the next character, the bits
// in front of that character shifted out. An aligned block never straddles
// a page. A register or window is read only while no NUL has been seen, so
// each one holds at least one character of the text, and no load touches a
// page that the text does not touch.
//
// The loads do read bytes in front of the text and behind its NUL, in the
// same page; their bits are shifted out or lie behind the first NUL, and
// never decide anything. The sanitizers that check every load would report
// them: AddressSanitizer as overflows of neighbouring objects,
// ThreadSanitizer as uses of a neighbour that was freed, MemorySanitizer as
// uninitialised. So these functions are built without those checks
// (TEXTSCAN_UNCHECKED_READS, platform.h); the guard-page tests check their
// reads instead. (ThreadSanitizer then also misses a race on the bytes they
// read; the scalar code around them is still checked.) valgrind's memcheck
// would report them too: under valgrind the resolvers bind the byte loops
// instead (variants.cc).
#ifndef TEXTSCAN_GENERIC_SCANS_H_
#define TEXTSCAN_GENERIC_SCANS_H_

#include <cstddef>
#include <cstdint>

#include "platform.h"

namespace textscan_detail {
namespace {

constexpr std::size_t kBlock = 64;

// The bytes at the start of a text that find_either() and count_to_end()
// look at register by register, before they go on in aligned blocks: a
// text that ends within them takes a few loads, and none of its bytes is
// looked at twice.
constexpr std::size_t kHead = 96;

TEXTSCAN_UNCHECKED_READS inline const char *block_of(const char *p) {
  return reinterpret_cast<const char *>(reinterpret_cast<std::uintptr_t>(p) &
                                        ~std::uintptr_t{kBlock - 1});
}

TEXTSCAN_UNCHECKED_READS inline unsigned offset_in_block(const char *p) {
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) % kBlock);
}

// Where the first window of a scan from `p` starts, and how many of its
// bytes lie in front of `p`.
struct Start {
  const char *window;
  unsigned skip;
};

TEXTSCAN_UNCHECKED_READS inline Start first_window(const char *p) {
  if (fits_page(p, kBlock)) return {p, 0};
  return {block_of(p), offset_in_block(p)};
}

// The window after the one that started at `window`: the aligned block
// that holds the first character that window did not look at.
TEXTSCAN_UNCHECKED_READS inline Start next_window(const char *window) {
  const char *next = window + kBlock;  // the first character not looked at
  return {block_of(next), offset_in_block(next)};
}

// The lowest set bit of a nonzero mask, as an index.
TEXTSCAN_UNCHECKED_READS inline unsigned lowest(std::uint64_t m) {
  return static_cast<unsigned>(__builtin_ctzll(m));
}

// Bits 0 to `end` of `m`, the others cleared by shifts: a checker such as
// valgrind, which tracks each bit, sees a result that no bit above `end`
// has touched.
TEXTSCAN_UNCHECKED_READS inline std::uint64_t bits_up_to(std::uint64_t m, unsigned end) {
  return m << (63 - end) >> (63 - end);
}

template <class V>
struct Window {
  using reg = typename V::reg;
  static constexpr std::size_t kLanes = kBlock / V::kWidth;
  reg lane[kLanes];

  TEXTSCAN_UNCHECKED_READS explicit Window(const char *w) {
    for (std::size_t i = 0; i < kLanes; ++i) lane[i] = V::load(w + i * V::kWidth);
  }

  // Bit i set where byte i of the window equals the byte of `x`.
  TEXTSCAN_UNCHECKED_READS std::uint64_t equal(reg x) const {
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < kLanes; ++i)
      m |= std::uint64_t{V::bits(V::eq(lane[i], x))} << (i * V::kWidth);
    return m;
  }

  // Bit i set where byte i of the window equals the byte of `x` or of `y`.
  TEXTSCAN_UNCHECKED_READS std::uint64_t equal_either(reg x, reg y) const {
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < kLanes; ++i)
      m |= std::uint64_t{V::bits(V::or_(V::eq(lane[i], x), V::eq(lane[i], y)))} << (i * V::kWidth);
    return m;
  }

  // Whether any byte of the window is 0 or equals the byte of `x` or of
  // `y`: zero_where(x, y) is 0 exactly there, so one compare with zero
  // answers for the three and for all lanes.
  TEXTSCAN_UNCHECKED_READS bool holds_either(reg x, reg y) const {
    return V::bits(V::eq(zero_where(x, y), V::zero())) != 0;
  }

  // Whether any byte of the window is 0: whether it holds the text's NUL.
  TEXTSCAN_UNCHECKED_READS bool holds_nul() const {
    reg m = lane[0];
    for (std::size_t i = 1; i < kLanes; ++i) m = V::min(m, lane[i]);
    return V::bits(V::eq(m, V::zero())) != 0;
  }

  // A register that is 0 in a byte where a byte of the window at that
  // place in any lane is 0 or that of `x` or of `y`, and nonzero
  // elsewhere: min(v ^ x, v ^ y, v) over all lanes v.
  TEXTSCAN_UNCHECKED_READS reg zero_where(reg x, reg y) const {
    reg m = V::min(V::min(V::xor_(lane[0], x), V::xor_(lane[0], y)), lane[0]);
    for (std::size_t i = 1; i < kLanes; ++i)
      m = V::min(m, V::min(V::min(V::xor_(lane[i], x), V::xor_(lane[i], y)), lane[i]));
    return m;
  }

  // The same for one byte: min(v ^ x, v), 0 where a byte is 0 or that of
  // `x`.
  TEXTSCAN_UNCHECKED_READS reg zero_where(reg x) const {
    reg m = V::min(V::xor_(lane[0], x), lane[0]);
    for (std::size_t i = 1; i < kLanes; ++i) m = V::min(m, V::min(V::xor_(lane[i], x), lane[i]));
    return m;
  }
};

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline const char *find_either(const char *p, char a, char b) {
  using reg = typename V::reg;
  const reg va = V::splat(a), vb = V::splat(b), nul = V::zero();
  // The first characters register by register, while the registers lie in
  // the page of `p`.
#pragma GCC unroll 8
  for (std::size_t i = 0; i < kHead / V::kWidth; ++i, p += V::kWidth) {
    if (!fits_page(p, V::kWidth)) break;
    const reg x = V::load(p);
    const std::uint64_t stop = V::bits(V::eq(V::min(V::min(V::xor_(x, va), V::xor_(x, vb)), x), nul));
    if (stop != 0) return p + lowest(stop);
  }
  // Then aligned blocks, from the one that holds `p`, with the bytes in
  // front of `p` shifted out of the first.
  const char *block = block_of(p);
  {
    const Window<V> first(block);
    const std::uint64_t stop =
        (first.equal(va) | first.equal(vb) | first.equal(nul)) >> offset_in_block(p);
    if (stop != 0) return p + lowest(stop);
  }
  block += kBlock;
  for (;; block += kBlock) {
    const Window<V> w(block);
    if (w.holds_either(va, vb))
      return block + lowest(w.equal(va) | w.equal(vb) | w.equal(nul));
  }
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline std::size_t count_to_end(const char *p, char c) {
  using reg = typename V::reg;
  const reg vc = V::splat(c), nul = V::zero();
  std::size_t n = 0;
  // A short text is counted register by register from its first
  // character, while the registers lie in its page.
#pragma GCC unroll 8
  for (std::size_t i = 0; i < kHead / V::kWidth; ++i, p += V::kWidth) {
    if (!fits_page(p, V::kWidth)) break;
    const reg x = V::load(p);
    const std::uint64_t nuls = V::bits(V::eq(x, nul));
    const std::uint64_t hits = V::bits(V::eq(x, vc));
    if (nuls != 0) return n + V::popcount(bits_up_to(hits, lowest(nuls)));
    n += V::popcount(hits);
  }
  // Then aligned blocks, from the one that holds `p`, with the bytes in
  // front of `p` shifted out of its masks.
  const char *block = block_of(p);
  const Window<V> head(block);
  std::uint64_t nuls = head.equal(nul) >> offset_in_block(p);
  std::uint64_t hits = head.equal(vc) >> offset_in_block(p);
  while (nuls == 0) {
    n += V::popcount(hits);
    hits = 0;
    // The blocks up to the last add up in byte counters, one per byte
    // position; the last counts through masks.
    // Each block adds at most kLanes to a counter byte: 63 blocks of 4
    // lanes stay below 256.
    reg counts = V::zero();
    for (int i = 0; i < 63 && nuls == 0; ++i) {
      block += kBlock;
      const Window<V> w(block);
      if (w.holds_nul()) {
        nuls = w.equal(nul);
        hits = w.equal(vc);
      } else {
        // A match compares to all ones, -1: subtracting it adds one.
        for (const reg &l : w.lane) counts = V::sub(counts, V::eq(l, vc));
      }
    }
    n += V::sum(counts);
  }
  // The matches in front of the NUL (at the NUL itself there is none).
  return n + V::popcount(bits_up_to(hits, lowest(nuls)));
}

// One window of the quote-aware scan: `skip` bytes in front of the text
// left out, and `inside_before` all ones when the window starts inside a
// quoted section. The first `delim` outside the sections or the NUL,
// whichever comes first, or nullptr when the window holds neither; then
// `inside_before` says how the window ends.
template <class V>
TEXTSCAN_UNCHECKED_READS inline const char *unquoted_in(const char *window, unsigned skip,
                                                          typename V::reg delim,
                                                          std::uint64_t &inside_before) {
  const Window<V> w(window);
  std::uint64_t quotes = w.equal(V::splat('"')) >> skip;
  // Where the scan may stop: at a delimiter or at a NUL.
  std::uint64_t stops = w.equal_either(delim, V::zero()) >> skip;
  // Bit i: whether byte i stands inside a section, its opening quote
  // included and its closing quote not, which the prefix XOR of the quote
  // bits says.
  std::uint64_t inside = V::prefix_xor(quotes) ^ inside_before;
  std::uint64_t cuts = stops & ~inside;
  if (cuts != 0 || ((stops & inside) != 0 && w.holds_nul())) {
    // A stop, or a stop inside a section, where a delimiter counts for
    // nothing but a NUL ends the text. In the window that holds the NUL
    // only the bits up to it may decide, and no prefix XOR may carry the
    // bytes behind it into the bits in front of it: they are cut off and
    // the masks made again.
    const std::uint64_t nuls = w.equal(V::zero()) >> skip;
    if (nuls != 0) {
      const unsigned end = lowest(nuls);
      quotes = bits_up_to(quotes, end);
      stops = bits_up_to(stops, end);
      inside = V::prefix_xor(quotes) ^ inside_before;
      cuts = (stops & ~inside) | (std::uint64_t{1} << end);
    }
    if (cuts != 0) return window + skip + lowest(cuts);
  }
  inside_before = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
  return nullptr;
}

TEXTSCAN_UNCHECKED_READS inline bool last_of_page(const char *block) {
  return (reinterpret_cast<std::uintptr_t>(block) & (kPage - 1)) == kPage - kBlock;
}

// A block's marks are the bytes that could change where the quote-aware
// scan stands: outside a section quotes, delimiters and NULs, inside one
// quotes and NULs alone, which takes half the work. A register that is 0
// where a lane of the block holds a mark.
template <bool kInside, class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline typename V::reg zero_at_marks(const Window<V> &w,
                                                                            typename V::reg quote,
                                                                            typename V::reg delim) {
  if (kInside) return w.zero_where(quote);
  return w.zero_where(quote, delim);
}

// Skips the blocks from `block` on that hold no mark, a pair of blocks
// with one test, and returns the first that does hold one, or the first
// of a pair that does. The
// last block of a page is tested alone, so that no pair reaches into a
// page the text may not touch.
template <bool kInside, class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline const char *skip_unmarked_blocks(
    const char *block, typename V::reg quote, typename V::reg delim) {
  const typename V::reg nul = V::zero();
  for (;;) {
    if (last_of_page(block)) {
      if (V::bits(V::eq(zero_at_marks<kInside>(Window<V>(block), quote, delim), nul)) != 0) return block;
      block += kBlock;
      continue;
    }
    const Window<V> a(block), b(block + kBlock);
    if (V::bits(V::eq(V::min(zero_at_marks<kInside>(a, quote, delim), zero_at_marks<kInside>(b, quote, delim)),
                      nul)) != 0)
      return block;
    block += 2 * kBlock;
  }
}

// The quotes and the delimiters of a block, and the prefix XOR of its
// quotes: bit i set where an odd number of the block's quotes stand at or
// in front of byte i.
struct Marks {
  std::uint64_t quotes, delims, quoted;
};

template <class V>
TEXTSCAN_UNCHECKED_READS inline Marks marks(const Window<V> &w, typename V::reg quote,
                                            typename V::reg delim) {
  const std::uint64_t quotes = w.equal(quote);
  return {quotes, w.equal(delim), V::prefix_xor(quotes)};
}

// The first delimiter outside the sections in a block that holds no NUL,
// or nullptr; `inside_before` is then set to how the block ends, which its
// own sections flip from how it starts: the carry from block to block
// waits for one XOR, not for the prefix XOR.
TEXTSCAN_UNCHECKED_READS inline const char *cut_in(const char *block, const Marks &m,
                                                   std::uint64_t &inside_before) {
  const std::uint64_t cuts = m.delims & ~(m.quoted ^ inside_before);
  if (cuts != 0) return block + lowest(cuts);
  inside_before ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(m.quoted) >> 63);
  return nullptr;
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline const char *find_unquoted(const char *p, char delim) {
  const typename V::reg vd = V::splat(delim);
  // A field that ends in the first register, as most do, is answered from
  // it alone, where that register lies in the page of `p`.
  if (fits_page(p, V::kWidth)) {
    const typename V::reg x = V::load(p);
    const std::uint64_t stops = V::bits(V::or_(V::eq(x, vd), V::eq(x, V::zero())));
    const std::uint64_t first_stop = stops & (0 - stops);
    if (first_stop != 0) {
      // Most fields end at their first stop: an even number of quotes in
      // front of it puts it outside the sections, a test that waits for
      // no prefix XOR.
      const std::uint64_t quotes = V::bits(V::eq(x, V::splat('"')));
      if (V::popcount(quotes & (first_stop - 1)) % 2 == 0) return p + lowest(stops);
      // Otherwise a delimiter behind a section, as in "1,5",2, or a NUL.
      // Only the bits up to the first NUL may decide: those behind it are
      // cut off before the prefix XOR, so that a checker such as
      // valgrind, which tracks each bit, sees no byte behind the NUL
      // reach the result.
      const std::uint64_t nuls = V::bits(V::eq(x, V::zero()));
      if (nuls == 0) {
        const std::uint64_t cuts = stops & ~V::prefix_xor(quotes);
        if (cuts != 0) return p + lowest(cuts);
      } else {
        const unsigned end = lowest(nuls);
        return p + lowest((bits_up_to(stops, end) & ~V::prefix_xor(bits_up_to(quotes, end))) |
                          std::uint64_t{1} << end);
      }
    }
  }
  std::uint64_t inside_before = 0;
  // The first window, and the aligned block after it where that block
  // overlaps it, leave the bytes already looked at out.
  Start s = first_window(p);
  {
    // The same test on the first window.
    const Window<V> w(s.window);
    const std::uint64_t stops = w.equal_either(vd, V::zero()) >> s.skip;
    const std::uint64_t quotes = w.equal(V::splat('"')) >> s.skip;
    const std::uint64_t first_stop = stops & (0 - stops);
    if (first_stop != 0 && V::popcount(quotes & (first_stop - 1)) % 2 == 0)
      return s.window + s.skip + lowest(stops);
  }
  if (const char *found = unquoted_in<V>(s.window, s.skip, vd, inside_before)) return found;
  s = next_window(s.window);
  if (s.skip != 0) {
    if (const char *found = unquoted_in<V>(s.window, s.skip, vd, inside_before)) return found;
    s = next_window(s.window);
  }
  const typename V::reg quote = V::splat('"');
  // Four blocks one by one, which is where a short text ends.
  const char *block = s.window;
  for (int i = 0; i < 4; ++i, block += kBlock) {
    if (!Window<V>(block).holds_either(quote, inside_before == 0 ? vd : quote)) continue;
    if (const char *found = unquoted_in<V>(block, 0, vd, inside_before)) return found;
  }
  for (;;) {
    // Pairs of blocks that hold nothing the scan could stop at, nor a
    // quote that changes where it stands, are skipped.
    block = inside_before == 0 ? skip_unmarked_blocks<false, V>(block, quote, vd)
                               : skip_unmarked_blocks<true, V>(block, quote, vd);
    // Then block by block through the masks, with no branch on what a
    // block holds, as where quotes and delimiters alternate nothing could
    // predict it, until a block holds neither a quote nor a delimiter.
    for (;;) {
      const Window<V> w(block);
      if (w.holds_nul()) return unquoted_in<V>(block, 0, vd, inside_before);
      const Marks m = marks(w, quote, vd);
      if (const char *found = cut_in(block, m, inside_before)) return found;
      block += kBlock;
      if ((m.quotes | m.delims) == 0) break;
    }
  }
}

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_GENERIC_SCANS_H_
