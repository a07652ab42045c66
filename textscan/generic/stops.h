// The block scan of the ranges of textscan.hpp, written once over a vector
// type V as the scans of generic/scans.h are, for a walk that cuts the
// pieces itself as it hands them out: the masks of the aligned 64-byte
// block that holds `p`, from `p` on, or with textscan_detail_ahead in
// `flags` of the 64 bytes from `p`, which the caller has checked lie in
// one page. It writes nothing, and reads the one window, which never
// straddles a page; `p` is a character of the text, so the window holds at
// least one byte of it. The bytes of a block in front of `p` are shifted
// out of every mask, and only the bits up to the first NUL at or after `p`
// decide: those behind it are cleared before the prefix XOR of the quotes,
// as generic/cuts.h does. textscan.hpp says what each mask holds;
// block_stops_bytewise() (bytewise.cc) is the answer.
#ifndef TEXTSCAN_GENERIC_STOPS_H_
#define TEXTSCAN_GENERIC_STOPS_H_

#include <cstdint>

#include "generic/scans.h"
#include "scan.h"

namespace textscan_detail {
namespace {

// The scan of one kind, from `p` (kAhead) or of the block, in straight
// code of its own. With kInBlock the window read from `p` gives the
// answer of the block: the bits behind the block's end are dropped before
// anything else is taken from them.
template <class V, int kKind, bool kAhead, bool kInBlock = false>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline textscan_detail_block stops_of(
    const char *p, char delim, std::uint64_t quoted) {
  const unsigned skip = kAhead ? 0 : offset_in_block(p);
  const std::uint64_t keep = kInBlock ? ~std::uint64_t{0} >> offset_in_block(p) : ~std::uint64_t{0};
  const Window<V> w(kAhead ? p : block_of(p));
  std::uint64_t nul = (w.equal(V::zero()) >> skip) & keep;
  // '\0' is no delimiter: its bits are the NUL's.
  std::uint64_t delims = delim == '\0' ? 0 : (w.equal(V::splat(delim)) >> skip) & keep;
  // The spaces, or the '=' of the form pairs.
  std::uint64_t spaces = 0;
  if (kKind == textscan_detail_spaced) spaces = (w.equal(V::splat(' ')) >> skip) & keep;
  if (kKind == textscan_detail_paired) spaces = w.equal(V::splat('=')) >> skip;
  // With '"' as the delimiter every quote cuts, and no section opens.
  const bool by_quotes = kKind == textscan_detail_quoted && delim != '"';
  std::uint64_t quotes = by_quotes ? (w.equal(V::splat('"')) >> skip) & keep : 0;
  // The escapes of the form pairs, which the walk hands the decoder.
  std::uint64_t escapes = 0;
  if (kKind == textscan_detail_paired) {
    escapes = w.equal_either(V::splat('%'), V::splat('+')) >> skip;
  }
  if (nul != 0) {
    const unsigned end = lowest(nul);
    delims = bits_up_to(delims, end);
    spaces = bits_up_to(spaces, end);
    quotes = bits_up_to(quotes, end);
    escapes = bits_up_to(escapes, end);
    nul = std::uint64_t{1} << end;
  }
  if (!by_quotes) return {delims, spaces, nul, escapes};
  // Bit i: whether p[i] stands inside a section. The bits shifted in at
  // the top are no quotes, so bit 63 tells how the block ends. The window
  // from `p` tells how the aligned block that holds `p` ends too, at the
  // bit of the block's last byte (behind a NUL nothing changes).
  std::uint64_t inside = quoted;
  if (quotes != 0) inside ^= V::prefix_xor(quotes);
  const unsigned in_front = kAhead && !kInBlock ? offset_in_block(p) : 0;
  return {delims & ~inside, spaces, nul,
          static_cast<std::uint64_t>(static_cast<std::int64_t>(inside << in_front) >> 63)};
}

// The form pairs' kind, the windows from `p`, and the blocks read from `p`.
template <class V>
TEXTSCAN_NOINLINE TEXTSCAN_UNCHECKED_READS textscan_detail_block other_stops(
    const char *p, char delim, int flags, std::uint64_t quoted) {
  constexpr int kAhead = textscan_detail_ahead;
  switch (flags) {
    case textscan_detail_paired:
      return stops_of<V, textscan_detail_paired, false>(p, delim, quoted);
    case textscan_detail_plain | kAhead:
      return stops_of<V, textscan_detail_plain, true>(p, delim, quoted);
    case textscan_detail_quoted | kAhead:
      return stops_of<V, textscan_detail_quoted, true>(p, delim, quoted);
    case textscan_detail_spaced | kAhead:
      return stops_of<V, textscan_detail_spaced, true>(p, delim, quoted);
    case textscan_detail_plain | textscan_detail_from_p:
      return stops_of<V, textscan_detail_plain, true, true>(p, delim, quoted);
    case textscan_detail_quoted | textscan_detail_from_p:
      return stops_of<V, textscan_detail_quoted, true, true>(p, delim, quoted);
    case textscan_detail_spaced | textscan_detail_from_p:
      return stops_of<V, textscan_detail_spaced, true, true>(p, delim, quoted);
    default:
      return stops_of<V, textscan_detail_paired, true>(p, delim, quoted);
  }
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline textscan_detail_block block_stops(
    const char *p, char delim, int kind, std::uint64_t quoted) {
  // The form pairs and the windows from `p` take a call of their own, so
  // that the blocks of the other kinds pay one test for them.
  if (kind > textscan_detail_spaced) return other_stops<V>(p, delim, kind, quoted);
  const unsigned skip = offset_in_block(p);
  const Window<V> w(block_of(p));
  std::uint64_t nul = w.equal(V::zero()) >> skip;
  // '\0' is no delimiter: its bits are the NUL's.
  std::uint64_t delims = delim == '\0' ? 0 : w.equal(V::splat(delim)) >> skip;
  std::uint64_t spaces = kind == textscan_detail_spaced ? w.equal(V::splat(' ')) >> skip : 0;
  // With '"' as the delimiter every quote cuts, and no section opens.
  const bool by_quotes = kind == textscan_detail_quoted && delim != '"';
  std::uint64_t quotes = by_quotes ? w.equal(V::splat('"')) >> skip : 0;
  if (nul != 0) {
    const unsigned end = lowest(nul);
    delims = bits_up_to(delims, end);
    spaces = bits_up_to(spaces, end);
    quotes = bits_up_to(quotes, end);
    nul = std::uint64_t{1} << end;
  }
  if (!by_quotes) return {delims, spaces, nul, 0};
  // Bit i: whether p[i] stands inside a section. The bits shifted in at
  // the top are no quotes, so bit 63 tells how the block ends.
  std::uint64_t inside = quoted;
  if (quotes != 0) inside ^= V::prefix_xor(quotes);
  return {delims & ~inside, spaces, nul,
          static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63)};
}

// The window scan of pieces() and fields(): the cuts of the 64 bytes from
// `p`, which come back in two registers. Where the 64 bytes run into the
// next page they are the aligned block that holds `p`, from `p` on, and,
// where the text goes on behind that block, the block behind it, which
// lies in the next page that the text reaches. A walk reads the block of
// `p` only there, once in a page: the bytes in front of `p` in it may just
// have been cut, and a load that takes them in waits for those stores.
template <class V, bool kQuoted>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline textscan_detail_cuts window_cuts(
    const char *p, char delim, std::uint64_t quoted) {
  // With '"' as the delimiter every quote cuts, and no section opens.
  const bool by_quotes = kQuoted && delim != '"';
  const typename V::reg vd = V::splat(delim);
  const typename V::reg vq = V::splat('"');
  std::uint64_t nul, delims, quotes = 0;
  if (fits_page(p, kBlock)) {
    const Window<V> w(p);
    nul = w.equal(V::zero());
    delims = w.equal(vd);
    if (by_quotes) quotes = w.equal(vq);
  } else {
    const unsigned skip = offset_in_block(p);
    const Window<V> a(block_of(p));
    nul = a.equal(V::zero()) >> skip;
    delims = a.equal(vd) >> skip;
    if (by_quotes) quotes = a.equal(vq) >> skip;
    if (nul == 0) {
      // The 64 bytes from `p` straddle two pages, so `p` is not the
      // block's first byte and the shift is 1 to 63.
      const Window<V> b(block_of(p) + kBlock);
      nul |= b.equal(V::zero()) << (64 - skip);
      delims |= b.equal(vd) << (64 - skip);
      if (by_quotes) quotes |= b.equal(vq) << (64 - skip);
    }
  }
  // '\0' is no delimiter: its bits are the NUL's.
  if (delim == '\0') delims = 0;
  std::uint64_t end = 0;
  if (nul != 0) {
    const unsigned at = lowest(nul);
    delims = bits_up_to(delims, at);
    quotes = bits_up_to(quotes, at);
    end = std::uint64_t{1} << at;
  }
  if (!by_quotes) return {delims, end};
  // Bit i: whether p[i] stands inside a section; bit 63 tells how the
  // window ends (behind a NUL nothing changes).
  std::uint64_t inside = quoted;
  if (quotes != 0) inside ^= V::prefix_xor(quotes);
  if (nul == 0) end = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
  return {delims & ~inside, end};
}

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_GENERIC_STOPS_H_
