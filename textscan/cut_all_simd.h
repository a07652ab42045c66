// The bulk cuts over whole windows, written once over a vector type V as
// the scans of scan_simd.h are, and compiled with them for each instruction
// set (scan_sse2.cc, scan_avx2.cc, scan_neon.cc).
//
// Each cut walks the text in the windows of scan_simd.h, with its page
// rules: the first window at the text when its 64 bytes lie in one page,
// otherwise the aligned block that holds the text's first character, the
// bits in front of it shifted out; then aligned blocks. A window is read
// only while no NUL has been seen. The masks of a window give every stop in
// it at once, and a bit loop over them cuts and stores the pieces, so that
// a piece of a few bytes costs a few instructions and no piece waits for
// the look that found the one in front of it. In the window that holds the
// NUL only the bits up to it decide.
//
// The next window is read, and its masks made, before the cuts of the one
// in front of it are written: the first window may overlap the aligned
// block after it, and a load of bytes that a store has only just written
// waits for that store. (The bytes the cuts write lie in front of the next
// window's first character, so its masks shift them out anyway.)
#ifndef TEXTSCAN_CUT_ALL_SIMD_H_
#define TEXTSCAN_CUT_ALL_SIMD_H_

#include <cstddef>
#include <cstdint>

#include "scan.h"
#include "scan_simd.h"

namespace textscan_detail {
namespace {

// The character of `text` at `p`, a place in the text that a window found,
// for writing.
TEXTSCAN_UNCHECKED_READS inline char *writable(char *text, const char *p) {
  return text + (p - text);
}

// The stops of one window for split_all(): its delimiters and the place of
// its NUL, each bit i for the character at `at + i`.
struct Stops {
  const char *at;       // the window's first character of the text
  std::uint64_t delims; // up to the NUL
  std::uint64_t nuls;   // the NUL's bit, or 0 where the window holds none
};

template <class V>
TEXTSCAN_UNCHECKED_READS inline Stops delim_stops(Start s, typename V::reg delim) {
  const Window<V> w(s.window);
  Stops m{s.window + s.skip, w.equal(delim) >> s.skip, w.equal(V::zero()) >> s.skip};
  if (m.nuls != 0) {
    const unsigned end = lowest(m.nuls);
    m.delims = through(m.delims, end);
    m.nuls = std::uint64_t{1} << end;
  }
  return m;
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_all(char *text, char delim,
                                                                    char **pieces, int max) {
  const typename V::reg vd = V::splat(delim);
  int n = 1;
  pieces[0] = text;
  if (n == max) return n;
  Start s = first_window(text);
  Stops m = delim_stops<V>(s, vd);
  for (;;) {
    Stops next{};
    if (m.nuls == 0) {
      s = next_window(s.window);
      next = delim_stops<V>(s, vd);
    }
    char *at = writable(text, m.at);
    for (std::uint64_t d = m.delims; d != 0; d &= d - 1) {
      char *p = at + lowest(d);
      *p = '\0';
      pieces[n++] = p + 1;
      if (n == max) return n;
    }
    if (m.nuls != 0) return n;
    m = next;
  }
}

// The stops of one window for split_all_unquoted(): its delimiters, its
// quotes, and the place of its NUL, as in Stops.
struct QuotedStops {
  const char *at;
  std::uint64_t delims, quotes, nuls;
};

template <class V>
TEXTSCAN_UNCHECKED_READS inline QuotedStops quoted_stops(Start s, typename V::reg delim,
                                                         typename V::reg quote) {
  const Window<V> w(s.window);
  QuotedStops m{s.window + s.skip, w.equal(delim) >> s.skip, w.equal(quote) >> s.skip,
                w.equal(V::zero()) >> s.skip};
  if (m.nuls != 0) {
    // No bit behind the NUL may reach the prefix XOR of the quotes.
    const unsigned end = lowest(m.nuls);
    m.delims = through(m.delims, end);
    m.quotes = through(m.quotes, end);
    m.nuls = std::uint64_t{1} << end;
  }
  return m;
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_all_unquoted(char *text,
                                                                             char delim,
                                                                             char **pieces,
                                                                             int max) {
  const typename V::reg vd = V::splat(delim), quote = V::splat('"');
  int n = 1;
  pieces[0] = text;
  if (n == max) return n;
  // All ones where the window starts inside a quoted section. A cut is
  // made outside the sections only, so the sections of the whole text are
  // those of each piece; a section that is never closed keeps the rest of
  // the text inside, and uncut.
  std::uint64_t inside_before = 0;
  Start s = first_window(text);
  QuotedStops m = quoted_stops<V>(s, vd, quote);
  for (;;) {
    QuotedStops next{};
    if (m.nuls == 0) {
      s = next_window(s.window);
      next = quoted_stops<V>(s, vd, quote);
    }
    // Bit i: whether character i stands inside a section, its opening
    // quote included.
    const std::uint64_t inside = V::prefix_xor(m.quotes) ^ inside_before;
    char *at = writable(text, m.at);
    for (std::uint64_t d = m.delims & ~inside; d != 0; d &= d - 1) {
      char *p = at + lowest(d);
      *p = '\0';
      pieces[n++] = p + 1;
      if (n == max) return n;
    }
    if (m.nuls != 0) return n;
    // The bits shifted in at the top of a window are no quotes, so bit 63
    // tells how the window ends.
    inside_before = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
    m = next;
  }
}

// The stops of one window for next_tokens(): where a token may start (any
// character but a space: the NUL too, which ends the walk), where it may
// end (the delimiter or the NUL), and the place of the NUL.
struct TokenStops {
  const char *at;
  std::uint64_t starts, ends;
  unsigned nul;  // the NUL's index, or 64 where the window holds none
};

template <class V>
TEXTSCAN_UNCHECKED_READS inline TokenStops token_stops(Start s, typename V::reg delim) {
  const Window<V> w(s.window);
  const typename V::reg nul = V::zero();
  // The bits of the window's own characters: those shifted in at the top
  // stand for none.
  const std::uint64_t own = ~std::uint64_t{0} >> s.skip;
  TokenStops m{s.window + s.skip, ~(w.equal(V::splat(' ')) >> s.skip) & own,
               w.equal_either(delim, nul) >> s.skip, 64};
  const std::uint64_t nuls = w.equal(nul) >> s.skip;
  if (nuls != 0) {
    m.nul = lowest(nuls);
    m.starts = through(m.starts, m.nul);
    m.ends = through(m.ends, m.nul);
  }
  return m;
}

template <class V>
TEXTSCAN_ALWAYS_INLINE TEXTSCAN_UNCHECKED_READS inline int cut_tokens(char **cursor, char delim,
                                                                       char **tokens, int max) {
  const typename V::reg vd = V::splat(delim);
  char *const text = *cursor;
  int n = 0;
  // Whether the walk stands in a token, looking for its end, or in front
  // of one, passing over spaces; `rest` has the bits of the window's
  // characters that the walk has not passed yet.
  bool in_token = false;
  Start s = first_window(text);
  TokenStops m = token_stops<V>(s, vd);
  for (;;) {
    TokenStops next{};
    if (m.nul == 64) {
      s = next_window(s.window);
      next = token_stops<V>(s, vd);
    }
    char *at = writable(text, m.at);
    std::uint64_t rest = ~std::uint64_t{0};
    if (in_token) goto in_a_token;
    for (;;) {
      {
        const std::uint64_t starts = m.starts & rest;
        if (starts == 0) {
          in_token = false;
          break;
        }
        const unsigned i = lowest(starts);
        if (i == m.nul) {
          // Only spaces were left: the call that finds no token leaves
          // the cursor on the NUL.
          *cursor = at + i;
          return n;
        }
        tokens[n++] = at + i;
        rest = ~std::uint64_t{0} << i;
      }
    in_a_token : {
      const std::uint64_t ends = m.ends & rest;
      if (ends == 0) {
        in_token = true;
        break;
      }
      const unsigned i = lowest(ends);
      if (i == m.nul) {
        *cursor = at + i;
        return n;
      }
      at[i] = '\0';
      if (n == max) {
        *cursor = at + i + 1;
        return n;
      }
      // Shifted twice, as i + 1 may be 64.
      rest = ~std::uint64_t{0} << i << 1;
    }
    }
    m = next;
  }
}

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_CUT_ALL_SIMD_H_
