// The bulk cuts over whole windows, written once over a vector type V as
// the scans of generic/scans.h are, and compiled with them for each
// instruction set (x86/sse2.cc, x86/ssse3.cc, x86/avx2.cc, arm/neon.cc).
//
// Each cut walks the text in 64-byte windows by the page rules of
// generic/scans.h: a window starts at the next character not looked at when
// its 64 bytes lie in one page, and is otherwise the aligned block that
// holds that character, the bits in front of it left out; so no window
// touches a page that the text does not, and a short text takes as few
// windows as its length needs. A window is read only while no NUL has been
// seen. The masks of a window give every stop in it at once, and a bit
// loop over them cuts and stores the pieces, so that a piece of a few bytes
// costs a few instructions and no piece waits for the look that found the
// one in front of it. In the window that holds the NUL only the bits up to
// it decide.
//
// A line whose NUL lies in the two windows at its first character, where
// both lie in its page, takes them in straight code (cut_line(),
// cut_token_line()): on a line of a few dozen bytes the walk's setup and
// the ends of its loop cost as much as the cuts. The walk is a function of
// its own, which such a line never calls.
//
// The next window is read, and its masks made, before the cuts of the one
// in front of it are written: an aligned block may overlap the window in
// front of it, and a load of bytes that a store has only just written
// waits for that store. (The bytes the cuts write lie in front of the next
// window's first character, so its masks leave them out anyway.)
#ifndef TEXTSCAN_GENERIC_CUTS_H_
#define TEXTSCAN_GENERIC_CUTS_H_

#include <cstddef>
#include <cstdint>

#include "scan.h"
#include "generic/scans.h"

namespace textscan_detail {
namespace {

// The character of `text` at `p`, a place in the text that a window found,
// for writing.
TEXTSCAN_UNCHECKED_READS inline char *writable(char *text, const char *p) {
  return text + (p - text);
}

// The window behind the one at `window`: the 64 bytes behind it where they
// lie in one page, so that a short text takes as few windows as its
// length needs, otherwise the aligned block that holds the first of them.
TEXTSCAN_UNCHECKED_READS inline Start window_behind(const char *window) {
  const char *next = window + kBlock;
  if (fits_page(next, kBlock)) return {next, 0};
  return {block_of(next), offset_in_block(next)};
}

// Where a window lies wholly in the text, in front of its NUL, and every
// delimiter in it is cut, its cuts are made by one store of each register:
// the window's bytes as they are, a NUL for each delimiter. That rewrites
// the other bytes of the window with what they hold, all of them bytes of
// the text, in front of its NUL. The window's first character must be its
// first byte (a window that starts in front of it holds bytes that the
// window before has cut).
template <class V>
TEXTSCAN_UNCHECKED_READS inline void cut_every(char *window, typename V::reg delim) {
  for (std::size_t i = 0; i < kBlock / V::kWidth; ++i) {
    char *lane = window + i * V::kWidth;
    const typename V::reg x = V::load(lane);
    V::store(lane, V::select(V::eq(x, delim), V::zero(), x));
  }
}

// `p`, which the compiler takes as made by code it cannot see: so that it
// stores the places below one by one, as they are found, and does not
// gather them into vectors first, which measures slower.
TEXTSCAN_UNCHECKED_READS inline char *as_found(char *p) {
  __asm__("" : "+r"(p));
  return p;
}

// Stores at `out`, up to `end`, the address `at + i` for each bit i of
// `bits`, lowest first, four at a time while four remain, as in a window
// full of pieces a loop of one each would wait on its branch; clears the
// bits it stored and returns where it stopped.
TEXTSCAN_UNCHECKED_READS inline char **store_places_by_four(char **out, char **end, char *at,
                                                            std::uint64_t &bits) {
  for (; end - out >= 4; out += 4) {
    out[0] = as_found(at + lowest(bits));
    bits &= bits - 1;
    out[1] = as_found(at + lowest(bits));
    bits &= bits - 1;
    out[2] = as_found(at + lowest(bits));
    bits &= bits - 1;
    out[3] = as_found(at + lowest(bits));
    bits &= bits - 1;
  }
  return out;
}

// Stores at `out` the address `at + i + plus` for each bit i of `bits`,
// lowest first, `count` of them (as many as `bits` has); returns the end
// of what it stored.
TEXTSCAN_UNCHECKED_READS inline char **store_places(char **out, char *at, std::uint64_t bits,
                                                    std::size_t count, unsigned plus) {
  at += plus;
  char **const end = out + count;
  out = store_places_by_four(out, end, at, bits);
  for (; bits != 0; bits &= bits - 1) *out++ = at + lowest(bits);
  return end;
}

// As store_places(), with no `plus`, for a window of a line, where the
// number of places changes from line to line: the loops end on `count`,
// known as soon as the masks are, rather than on the bits left, which the
// stores' own chain of steps makes; so a loop's end that is missed is
// known early.
TEXTSCAN_UNCHECKED_READS inline void store_line_places(char **out, char *at, std::uint64_t bits,
                                                       std::size_t count) {
  char **const end = out + count;
  for (out = store_places_by_four(out, end, at, bits); out != end; ++out) {
    *out = as_found(at + lowest(bits));
    bits &= bits - 1;
  }
}

// The stops of one window for split_all(): its delimiters and the place of
// its NUL, each bit i for the character at `at + i`.
struct Stops {
  const char *at;       // the window's first character of the text
  std::uint64_t delims; // the cuts, up to the NUL
  std::uint64_t nuls;   // the NUL's bit, or 0 where the window holds none
  bool every;           // whether the window starts at `at` and every delimiter in it is cut
};

template <class V>
TEXTSCAN_UNCHECKED_READS inline Stops delim_stops(const Window<V> &w, Start s,
                                                  typename V::reg delim) {
  Stops m{s.window + s.skip, w.equal(delim) >> s.skip, w.equal(V::zero()) >> s.skip,
          s.skip == 0};
  if (m.nuls != 0) {
    const unsigned end = lowest(m.nuls);
    m.delims = bits_up_to(m.delims, end);
    m.nuls = std::uint64_t{1} << end;
  }
  return m;
}

// Cuts the window of `m`, whose first character is at `at`, at its
// delimiters, `cuts` of them, and stores the piece behind each cut at
// `out`; returns the end of what it stored.
template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline char **cut_stops(char *at, const Stops &m,
                                                                         std::size_t cuts,
                                                                         typename V::reg delim,
                                                                         char **out) {
  if (m.every && m.nuls == 0 && cuts > 1) {
    cut_every<V>(at, delim);
    return store_places(out, at, m.delims, cuts, 1);
  }
  for (std::uint64_t d = m.delims; d != 0; d &= d - 1) {
    char *p = at + lowest(d);
    *p = '\0';
    *out++ = p + 1;
  }
  return out;
}

// The cuts of split_all() and split_all_unquoted(), over the windows that
// `cuts_of(window, s)` makes into Stops.
template <class V, class CutsOf>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_all_walk(char *text,
                                                                         typename V::reg delim,
                                                                         char **pieces, int max,
                                                                         CutsOf cuts_of) {
  char **out = pieces;
  char **const last = pieces + max;
  *out++ = text;
  if (out == last) return 1;
  Start s = first_window(text);
  Stops m = cuts_of(Window<V>(s.window), s);
  for (;;) {
    Stops next{};
    if (m.nuls == 0) {
      s = window_behind(s.window);
      next = cuts_of(Window<V>(s.window), s);
    }
    char *at = writable(text, m.at);
    const auto cuts = static_cast<std::ptrdiff_t>(V::popcount(m.delims));
    if (cuts <= last - out) {
      // Room for every piece the window starts.
      out = cut_stops<V>(at, m, static_cast<std::size_t>(cuts), delim, out);
      if (out == last || m.nuls != 0) return static_cast<int>(out - pieces);
    } else {
      for (std::uint64_t d = m.delims;; d &= d - 1) {
        char *p = at + lowest(d);
        *p = '\0';
        *out++ = p + 1;
        if (out == last) return max;
      }
    }
    m = next;
  }
}

// Cuts a window of a line, whose first byte is at `at`, at the bits of
// `cuts`, `count` of them, and stores the piece behind each cut at `out`.
// The loop ends on `count`, as store_line_places() does, not on the bits
// left: a line's number of cuts in a window changes from line to line, and
// a loop's end that is missed is known as soon as the masks are.
TEXTSCAN_UNCHECKED_READS inline void cut_line_window(char *at, std::uint64_t cuts,
                                                     std::size_t count, char **out) {
  for (char **const end = out + count; out != end; ++out) {
    char *p = as_found(at + lowest(cuts));
    *p = '\0';
    *out = p + 1;
    cuts &= cuts - 1;
  }
}

// A line whose NUL lies in the two windows at its first character, both in
// its page, with room for every piece: its windows are read, their masks
// made, then their cuts written, all in a row, with none of the walk's
// loop. Returns the number of pieces, or -1, having written nothing, for
// any other text, which takes the walk.
template <class V, class CutsOf>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_line(char *text,
                                                                     typename V::reg delim,
                                                                     char **pieces, int max,
                                                                     CutsOf cuts_of) {
  if (!fits_page(text, kBlock)) return -1;
  const Window<V> first(text);
  const Start at_text{text, 0};
  if (first.equal(V::zero()) != 0) {
    const Stops m = cuts_of(first, at_text);
    const auto cuts = static_cast<int>(V::popcount(m.delims));
    if (cuts >= max) return -1;
    pieces[0] = text;
    cut_line_window(text, m.delims, static_cast<std::size_t>(cuts), pieces + 1);
    return 1 + cuts;
  }
  if (!fits_page(text, 2 * kBlock)) return -1;
  const Window<V> second(text + kBlock);
  if (second.equal(V::zero()) == 0) return -1;
  const Stops m = cuts_of(first, at_text);
  const Stops n = cuts_of(second, Start{text + kBlock, 0});
  const auto cuts = static_cast<std::size_t>(V::popcount(m.delims));
  const auto more = static_cast<std::size_t>(V::popcount(n.delims));
  if (cuts + more >= static_cast<std::size_t>(max)) return -1;
  pieces[0] = text;
  if (m.every && cuts > 1) {
    cut_every<V>(text, delim);
    store_line_places(pieces + 1, text + 1, m.delims, cuts);
  } else {
    cut_line_window(text, m.delims, cuts, pieces + 1);
  }
  cut_line_window(text + kBlock, n.delims, more, pieces + 1 + cuts);
  return static_cast<int>(1 + cuts + more);
}

template <class V>
TEXTSCAN_NOINLINE TEXTSCAN_UNCHECKED_READS int cut_all_walked(char *text, char delim,
                                                               char **pieces, int max) {
  const typename V::reg vd = V::splat(delim);
  return cut_all_walk<V>(text, vd, pieces, max,
                         [vd](const Window<V> &w, Start s)
                             TEXTSCAN_UNCHECKED_READS { return delim_stops<V>(w, s, vd); });
}

// split_all() into two pieces, as a name=value pair is cut at its '=': the
// cut at the first `delim`, found in the register at the text where that
// register lies in the text's page and holds a stop, elsewhere by the
// scan. One call from split_all(), with no window set up: a pair is most
// often a few dozen bytes.
template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_first(char *text, char delim,
                                                                      char **pieces) {
  pieces[0] = text;
  if (fits_page(text, V::kWidth)) {
    const typename V::reg x = V::load(text);
    const std::uint32_t delims = V::bits(V::eq(x, V::splat(delim)));
    const std::uint32_t nuls = V::bits(V::eq(x, V::zero()));
    const std::uint32_t stops = delims | nuls;
    if (stops != 0) {
      const unsigned at = lowest(stops);
      if ((nuls >> at & 1u) != 0) return 1;
      cut_at(text, text + at);
      pieces[1] = text + at + 1;
      return 2;
    }
  }
  char *rest = cut_at(text, find_either<V>(text, delim, delim));
  if (rest == nullptr) return 1;
  pieces[1] = rest;
  return 2;
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_all(char *text, char delim,
                                                                    char **pieces, int max) {
  if (max == 2) return cut_first<V>(text, delim, pieces);
  const typename V::reg vd = V::splat(delim);
  const int n = cut_line<V>(text, vd, pieces, max,
                            [vd](const Window<V> &w, Start s)
                                TEXTSCAN_UNCHECKED_READS { return delim_stops<V>(w, s, vd); });
  if (n >= 0) return n;
  return cut_all_walked<V>(text, delim, pieces, max);
}

// The cuts of one window for split_all_unquoted(), as Stops: the
// delimiters outside the quoted sections. `inside_before` is all ones where
// the window starts inside a section, and is set to how it ends. A cut is
// made outside the sections only, so the sections of the whole text are
// those of each piece; a section that is never closed keeps the rest of
// the text inside, and uncut.
template <class V>
TEXTSCAN_UNCHECKED_READS inline Stops unquoted_stops(const Window<V> &w, Start s,
                                                     typename V::reg delim,
                                                     typename V::reg quote,
                                                     std::uint64_t &inside_before) {
  const typename V::reg nul = V::zero();
  std::uint64_t delims = w.equal(delim) >> s.skip;
  std::uint64_t quotes = w.equal(quote) >> s.skip;
  std::uint64_t nuls = w.equal(nul) >> s.skip;
  if (nuls != 0) {
    // No bit behind the NUL may reach the prefix XOR of the quotes.
    const unsigned end = lowest(nuls);
    delims = bits_up_to(delims, end);
    quotes = bits_up_to(quotes, end);
    nuls = std::uint64_t{1} << end;
  }
  // Bit i: whether character i stands inside a section, its opening quote
  // included. The bits shifted in at the top are no quotes, so bit 63
  // tells how the window ends. A window without quotes stands as the one
  // in front of it ends, and takes no prefix XOR: the branch, which a text
  // of one kind keeps on one side, spares the next window's cuts the wait
  // for the multiply.
  std::uint64_t inside = inside_before;
  if (quotes != 0) inside ^= V::prefix_xor(quotes);
  inside_before = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
  const std::uint64_t cuts = delims & ~inside;
  return {s.window + s.skip, cuts, nuls, s.skip == 0 && cuts == delims};
}

template <class V>
TEXTSCAN_NOINLINE TEXTSCAN_UNCHECKED_READS int cut_all_unquoted_walked(char *text, char delim,
                                                                        char **pieces, int max) {
  const typename V::reg vd = V::splat(delim), vq = V::hold(V::splat('"'));
  std::uint64_t inside_before = 0;
  return cut_all_walk<V>(text, vd, pieces, max,
                         [vd, vq, &inside_before](const Window<V> &w, Start s)
                             TEXTSCAN_UNCHECKED_READS {
                               return unquoted_stops<V>(w, s, vd, vq, inside_before);
                             });
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_all_unquoted(char *text,
                                                                             char delim,
                                                                             char **pieces,
                                                                             int max) {
  const typename V::reg vd = V::splat(delim), vq = V::hold(V::splat('"'));
  std::uint64_t inside_before = 0;
  const int n = cut_line<V>(text, vd, pieces, max,
                            [vd, vq, &inside_before](const Window<V> &w, Start s)
                                TEXTSCAN_UNCHECKED_READS {
                                  return unquoted_stops<V>(w, s, vd, vq, inside_before);
                                });
  if (n >= 0) return n;
  return cut_all_unquoted_walked<V>(text, delim, pieces, max);
}

// One window of next_tokens(), in the window's own bit places (bit i for
// the character at `at + i`; the bits below the window's first character
// of the text are clear): where the tokens start and where they are cut,
// up to the NUL, and the NUL's place.
struct TokenStops {
  const char *at;      // the window's first character of the text
  const char *window;  // the bits' place 0
  std::uint64_t starts, cuts;
  unsigned nul;  // 64 where the window holds none
};

// The walk of next_token() calls, as masks. Each call passes over spaces;
// the first other character starts a token, unless it is the NUL; the
// token ends at the first delimiter or NUL, and a delimiter there is cut.
// With any delimiter but ' ', then, every delimiter behind the first token's
// start is cut, each ending one token, and a token starts at the first
// character that is not a space at or behind each place where the walk
// starts to pass over spaces: behind each delimiter, and where the walk
// starts. With ' ', a token starts at each character that is not a space
// behind a space (or where the walk starts), and is cut at the space
// behind its last character. Either way starts and cuts alternate, the
// n-th cut ending the n-th token. `skipping` says whether the window's
// first character is reached passing over spaces, and is set to whether
// the next window's is.
template <class V, bool kSpaceDelim>
TEXTSCAN_UNCHECKED_READS inline TokenStops token_stops(const Window<V> &w, Start s,
                                                       typename V::reg delim,
                                                       std::uint64_t &skipping) {
  const typename V::reg nul = V::zero();
  const std::uint64_t own = ~std::uint64_t{0} << s.skip;
  const std::uint64_t nuls = w.equal(nul) & own;
  std::uint64_t spaces = w.equal(V::splat(' ')) & own;
  std::uint64_t others = ~spaces & own;  // the NUL among them
  // The delimiters: with '\0' there are none, the token is the rest.
  std::uint64_t delims = kSpaceDelim ? 0 : w.equal(delim) & ~nuls & own;
  unsigned end = 64;
  if (nuls != 0) {
    end = lowest(nuls);
    spaces = bits_up_to(spaces, end);
    others = bits_up_to(others, end);
    delims = bits_up_to(delims, end);
  }
  const std::uint64_t entry = skipping << s.skip;
  std::uint64_t starts, cuts;
  if (kSpaceDelim) {
    starts = others & ((spaces << 1) | entry);
    cuts = spaces & ((others << 1) | (entry ^ (std::uint64_t{1} << s.skip)));
    skipping = spaces >> 63;
  } else {
    // The places where the walk starts to pass over spaces; one that is a
    // space itself begins a run of spaces (a delimiter is none), which an
    // addition carries through to the character behind it.
    const std::uint64_t passing = (delims << 1) | entry;
    const std::uint64_t into_spaces = passing & spaces;
    std::uint64_t behind;
    const bool carried = __builtin_add_overflow(spaces, into_spaces, &behind);
    starts = (passing & others) | (behind & others);
    cuts = delims;
    skipping = (delims >> 63) | static_cast<std::uint64_t>(carried);
  }
  if (end != 64) starts &= ~(std::uint64_t{1} << end);
  return {s.window + s.skip, s.window, starts, cuts, end};
}

// token_stops() for a window of a line, whose first character is its first
// byte, with `skipping` as there. The masks are made whole, then cleared
// from the NUL on, where token_stops() clears its masks first: bits
// behind the NUL reach none in front of it, as the shifts and the carry
// go up, and a line's count of tokens, which a caller waits on, waits on
// fewer steps so. (The walk keeps token_stops(), most of its windows
// holding no NUL.)
template <class V, bool kSpaceDelim>
TEXTSCAN_UNCHECKED_READS inline TokenStops line_token_stops(const Window<V> &w,
                                                            const char *window,
                                                            typename V::reg delim,
                                                            std::uint64_t &skipping) {
  const std::uint64_t nuls = w.equal(V::zero());
  const std::uint64_t spaces = w.equal(V::splat(' '));
  const std::uint64_t others = ~spaces;
  // A delimiter '\0' is a NUL, and gives no bit in front of the first.
  const std::uint64_t delims = kSpaceDelim ? 0 : w.equal(delim);
  std::uint64_t starts, cuts;
  if (kSpaceDelim) {
    starts = others & ((spaces << 1) | skipping);
    cuts = spaces & ((others << 1) | (skipping ^ 1));
    skipping = spaces >> 63;
  } else {
    const std::uint64_t passing = (delims << 1) | skipping;
    const std::uint64_t into_spaces = passing & spaces;
    std::uint64_t behind;
    const bool carried = __builtin_add_overflow(spaces, into_spaces, &behind);
    starts = (passing & others) | (behind & others);
    cuts = delims;
    skipping = (delims >> 63) | static_cast<std::uint64_t>(carried);
  }
  // The bits in front of the first NUL; all of them where there is none.
  const std::uint64_t front = (nuls & (0 - nuls)) - 1;
  return {window, window, starts & front, cuts & front, nuls == 0 ? 64u : lowest(nuls)};
}

// Cuts the window of `m` at its cuts.
template <class V, bool kSpaceDelim>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline void cut_token_stops(char *at,
                                                                             const TokenStops &m,
                                                                             typename V::reg delim) {
  // Every delimiter in the window is cut, with any delimiter but ' ';
  // where there are two or more, by one store of each register.
  const bool several = (m.cuts & (m.cuts - 1)) != 0;
  if (!kSpaceDelim && m.at == m.window && m.nul == 64 && several) {
    cut_every<V>(at, delim);
  } else {
    for (std::uint64_t c = m.cuts; c != 0; c &= c - 1) at[lowest(c)] = '\0';
  }
}

template <class V, bool kSpaceDelim>
TEXTSCAN_NOINLINE TEXTSCAN_UNCHECKED_READS int cut_tokens_walked(char **cursor, char delim,
                                                                  char **tokens, int max) {
  const typename V::reg vd = V::splat(delim);
  char *const text = *cursor;
  int n = 0, cut = 0;  // the tokens stored, and the tokens cut
  std::uint64_t skipping = 1;
  Start s = first_window(text);
  TokenStops m = token_stops<V, kSpaceDelim>(Window<V>(s.window), s, vd, skipping);
  for (;;) {
    TokenStops next{};
    if (m.nul == 64) {
      s = window_behind(s.window);
      next = token_stops<V, kSpaceDelim>(Window<V>(s.window), s, vd, skipping);
    }
    char *at = writable(text, m.window);
    const auto starts = static_cast<int>(V::popcount(m.starts));
    if (starts <= max - n) {
      store_places(tokens + n, at, m.starts, static_cast<std::size_t>(starts), 0);
      n += starts;
    } else {
      for (std::uint64_t t = m.starts; n < max; t &= t - 1) tokens[n++] = at + lowest(t);
    }
    const auto cuts = static_cast<int>(V::popcount(m.cuts));
    if (cuts < max - cut) {
      cut_token_stops<V, kSpaceDelim>(at, m, vd);
      cut += cuts;
    } else if (cuts == max - cut) {
      // The window's cuts are the last: all of them, the walk ending
      // behind the highest.
      cut_token_stops<V, kSpaceDelim>(at, m, vd);
      *cursor = at + (64 - __builtin_clzll(m.cuts));
      return n;
    } else {
      for (std::uint64_t c = m.cuts;; c &= c - 1) {
        char *p = at + lowest(c);
        *p = '\0';
        if (++cut == max) {
          // The walk ends behind the last cut, passing over no spaces.
          *cursor = p + 1;
          return n;
        }
      }
    }
    if (m.nul != 64) {
      // The last token ends at the NUL, or the call that finds none
      // passed over the spaces in front of it: the cursor stays there.
      *cursor = at + m.nul;
      return n;
    }
    m = next;
  }
}

// The cuts of delimiter ' ' in the window `w` at `text`, the first window of
// a line, wholly in front of its NUL, by one store of each register: a
// space cut where the byte in front of it is none, the first byte's taken
// as a space (the walk starts passing over spaces), as token_stops() has
// them. As in cut_every(), the other bytes are rewritten as they are.
template <class V>
TEXTSCAN_UNCHECKED_READS inline void cut_spaces_every(const Window<V> &w, char *text) {
  const typename V::reg space = V::splat(' ');
  typename V::reg behind = V::eq(V::zero(), V::zero());
  for (std::size_t i = 0; i < Window<V>::kLanes; ++i) {
    const typename V::reg spaces = V::eq(w.lane[i], space);
    const typename V::reg cuts =
        V::and_not(spaces, V::template shift_in<static_cast<int>(V::kWidth) - 1>(behind, spaces));
    V::store(text + i * V::kWidth, V::and_not(w.lane[i], cuts));
    behind = spaces;
  }
}

// The cuts of any other delimiter in the first window `w` of a line, at
// `text`, wholly in front of its NUL: every delimiter in it, as
// cut_every() makes them, from the registers the masks were made of and
// whatever the number of cuts.
template <class V>
TEXTSCAN_UNCHECKED_READS inline void cut_delims_every(const Window<V> &w, char *text,
                                                      typename V::reg delim) {
  for (std::size_t i = 0; i < Window<V>::kLanes; ++i) {
    V::store(text + i * V::kWidth, V::and_not(w.lane[i], V::eq(w.lane[i], delim)));
  }
}

// Whether `starts` tokens, with the cuts of the masks `cuts` and `more`,
// leave the walk of next_token() calls within `max`: the tokens at most
// `max`, the cuts fewer. The n-th cut ends the n-th token, so there are no
// more cuts than tokens, and the cuts are counted only where the tokens
// reach `max`.
template <class V>
TEXTSCAN_UNCHECKED_READS inline bool fit(int starts, std::uint64_t cuts, std::uint64_t more,
                                         int max) {
  if (starts < max) return true;
  return starts == max && static_cast<int>(V::popcount(cuts) + V::popcount(more)) < max;
}

// The walk over a line whose NUL lies in the two windows at its first
// character, both in its page, with room for every token and cut, as
// cut_line() does it for split_all(): -1, having written nothing, for any
// other text.
template <class V, bool kSpaceDelim>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_token_line(char **cursor,
                                                                           typename V::reg delim,
                                                                           char **tokens,
                                                                           int max) {
  char *const text = *cursor;
  if (!fits_page(text, kBlock)) return -1;
  const Window<V> first(text);
  std::uint64_t skipping = 1;
  if (first.equal(V::zero()) != 0) {
    const TokenStops m = line_token_stops<V, kSpaceDelim>(first, text, delim, skipping);
    const auto starts = static_cast<int>(V::popcount(m.starts));
    if (!fit<V>(starts, m.cuts, 0, max)) return -1;
    char *at = writable(text, m.window);
    store_line_places(tokens, at, m.starts, static_cast<std::size_t>(starts));
    cut_token_stops<V, kSpaceDelim>(at, m, delim);
    *cursor = at + m.nul;
    return starts;
  }
  if (!fits_page(text, 2 * kBlock)) return -1;
  const Window<V> second(text + kBlock);
  if (second.equal(V::zero()) == 0) return -1;
  const TokenStops m = line_token_stops<V, kSpaceDelim>(first, text, delim, skipping);
  const TokenStops n = line_token_stops<V, kSpaceDelim>(second, text + kBlock, delim, skipping);
  const auto starts = static_cast<int>(V::popcount(m.starts));
  const auto more = static_cast<int>(V::popcount(n.starts));
  if (!fit<V>(starts + more, m.cuts, n.cuts, max)) return -1;
  char *at = writable(text, m.window);
  char *behind = writable(text, n.window);
  store_line_places(tokens, at, m.starts, static_cast<std::size_t>(starts));
  store_line_places(tokens + starts, behind, n.starts, static_cast<std::size_t>(more));
  if (kSpaceDelim) {
    cut_spaces_every<V>(first, at);
  } else {
    cut_delims_every<V>(first, at, delim);
  }
  cut_token_stops<V, kSpaceDelim>(behind, n, delim);
  *cursor = behind + n.nul;
  return starts + more;
}

template <class V, bool kSpaceDelim>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_tokens_by(char **cursor,
                                                                          char delim,
                                                                          char **tokens,
                                                                          int max) {
  const int n = cut_token_line<V, kSpaceDelim>(cursor, V::splat(delim), tokens, max);
  if (n >= 0) return n;
  return cut_tokens_walked<V, kSpaceDelim>(cursor, delim, tokens, max);
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_tokens(char **cursor, char delim,
                                                                       char **tokens, int max) {
  if (delim == ' ') return cut_tokens_by<V, true>(cursor, delim, tokens, max);
  return cut_tokens_by<V, false>(cursor, delim, tokens, max);
}

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_GENERIC_CUTS_H_
