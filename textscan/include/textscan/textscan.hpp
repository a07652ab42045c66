// textscan.hpp: the routines of textscan.h as C++ ranges
//
// Five functions that walk a caller-owned, mutable, NUL-terminated text and
// hand out its pieces one at a time, cutting the text as they go, the way a
// loop over next_token(), split_at(), split_at_unquoted() and form_decode()
// (or form_decode_strict()) would. Each piece is a std::string_view into the
// text whose data() is NUL-terminated (data()[size()] == '\0'), so it can go
// on to a C API as it is. The ranges allocate nothing, throw nothing and keep no copy of the
// text.
//
// Example: the decoded pairs of a query string.
//
//   char query[] = "name=J%C3%BCrgen+M&lang=de";
//   for (auto [name, value] : textscan::form_pairs(query))
//     std::printf("%s: %s\n", name.data(), value.data());
//   // name: Jürgen M
//   // lang: de
//
// Each range is single-pass: it holds the position in the text, begin()
// cuts the first piece, and each ++ on its iterator cuts the next one, so
// the text changes while it is walked and once walked it stays cut. Calling
// begin() again goes on from where the walk stands. The pieces stay valid
// as long as the text does, also after the range is gone; an iterator points
// into its range, so the range must outlive it and not move while it is
// used. A null `text` gives an empty range.
//
// The ranges look at the text 64 bytes at a time, without writing, and cut
// each piece (and decode each pair) as they hand it out: whenever a piece
// is handed out, the text is cut up to it, as the loop of single calls
// leaves it, and is as it was behind it, also where the walk stops there.
// What a range has looked at ahead it does not look at again, so the text
// behind the piece handed out must not change while the walk goes on,
// other than through the range (the pieces handed out may be changed at
// will, their NULs included; a copy of a range is another range: walk one
// of them).
//
// With C++17 the ranges work with range-for and with their iterators, which
// are input iterators with end() of the same type. With C++20 each range is
// a std::ranges::input_range. The header needs C++17.
//
// What would cut storage that must not be written, or leave an iterator
// into a range that is gone, does not compile: a string literal, a
// `const char *` or a `const` array as the text, and begin() of a range that
// is a temporary (`textscan::pieces(buf, ',').begin()`). A range-for over
// textscan::pieces(buf, ',') keeps its range alive for the loop, and works.
#ifndef TEXTSCAN_TEXTSCAN_HPP_
#define TEXTSCAN_TEXTSCAN_HPP_

// MSVC reports __cplusplus as 199711L unless given /Zc:__cplusplus.
#if !(__cplusplus >= 201703L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201703L))
#error "textscan.hpp needs C++17 or later (e.g. -std=c++17); C++98 to C++14 can use <textscan/textscan.h>"
#else

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include <textscan/textscan.h>

// Internal: the block scan that the ranges below are built on. It is not
// one of the library's routines; its name, arguments and answer may change
// in any release, with this header. It writes nothing and reads only the
// aligned 64-byte block that holds `p`, or, with textscan_detail_ahead
// added to `kind`, the 64 bytes from `p`, which must then lie in one
// 4096-byte page; `p` must be a character of a text (its NUL included).
// textscan_detail_from_p added to the plain, quoted or spaced kind gives
// the answer of the kind alone, read from the 64 bytes from `p` (which
// must lie in one page), so that the bytes in front of `p` are not read.
// Bit i of each mask stands for p[i], from `p` to the last byte read, and
// the bits behind the first NUL at or after `p` are clear:
// - delims: the characters equal to `delim` (none for '\0'); with
//   textscan_detail_quoted, only those outside double-quoted sections as
//   split_at_unquoted() passes over them, `quoted` being all ones where `p`
//   stands inside one (with '"' as `delim` no section opens);
// - spaces: the spaces (0x20), with textscan_detail_spaced; the '=', with
//   textscan_detail_paired; else none;
// - nul: the bit of the first NUL, or 0;
// - quoted: how the aligned block that holds `p` ends (with
//   textscan_detail_ahead too), all ones inside a section, else 0; with
//   textscan_detail_paired, the '%' and '+' (the escapes).
extern "C" {
enum textscan_detail_kind {
  textscan_detail_plain,
  textscan_detail_quoted,
  textscan_detail_spaced,
  textscan_detail_paired,
  textscan_detail_ahead = 4,
  textscan_detail_from_p = 8
};
struct textscan_detail_block {
  std::uint64_t delims;
  std::uint64_t spaces;
  std::uint64_t nul;
  std::uint64_t quoted;
};
TEXTSCAN_API textscan_detail_block textscan_detail_block_stops(const char *p, char delim, int kind,
                                                               std::uint64_t quoted) TEXTSCAN_NOEXCEPT;
// The window scan of pieces() and fields(), plain or quoted `kind`: the
// 64 bytes from `p`, wherever they lie (where they run into the next page
// it is read only while the text goes on into it), answered in two words
// so that the answer comes back in registers. Bit i of `stops` stands for
// p[i]: the cuts to make, the delimiters up to the first NUL (with
// textscan_detail_quoted those outside the sections, `quoted` being all
// ones where `p` stands inside one; with '"' as `delim` no section opens).
// `end` is the bit of that NUL where the window holds it, else how the
// window ends: all ones inside a section, else 0.
struct textscan_detail_cuts {
  std::uint64_t stops;
  std::uint64_t end;
};
TEXTSCAN_API textscan_detail_cuts textscan_detail_window_cuts(const char *p, char delim, int kind,
                                                              std::uint64_t quoted) TEXTSCAN_NOEXCEPT;
}

// What the walks do at a step, the step to the next block included, is
// inlined into the loop, so that the walk's state stays in its registers:
// the one call a step makes is the library's block scan.
// The window of form pairs is filled in a call of its own.
#if defined(__GNUC__)
#define TEXTSCAN_HPP_INLINE inline __attribute__((always_inline))
#define TEXTSCAN_HPP_FILL __attribute__((noinline))
#elif defined(_MSC_VER)
#define TEXTSCAN_HPP_INLINE __forceinline
#define TEXTSCAN_HPP_FILL __declspec(noinline)
#else
#define TEXTSCAN_HPP_INLINE inline
#define TEXTSCAN_HPP_FILL
#endif

namespace textscan {

// form_pair
//
// One `name=value` pair of form_pairs(), both decoded. It is an aggregate,
// so structured bindings take it apart: `auto [name, value] = pair;`.
struct form_pair {
  std::string_view name;
  std::string_view value;
};

namespace detail {

// The characters from `begin` up to `end`.
inline std::string_view span(const char *begin, const char *end) noexcept {
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The place of the lowest set bit of a mask that is not 0.
inline std::size_t lowest(std::uint64_t m) noexcept {
#if defined(__GNUC__) && defined(__x86_64__)
  // __builtin_ctzll() gives an int, which g++ widens again at every step;
  // here the count is taken in the 64-bit register that the address is
  // formed in. The register is cleared first, so that the count does not
  // wait on what it held before (bsf keeps it where the mask is 0, and some
  // processors have tzcnt wait on it too); `rep bsf` is tzcnt where the
  // processor has it and bsf where not, which agree on a mask that is not 0.
  std::uint64_t n;
  __asm__("xorl %k0, %k0\n\trep bsfq %1, %0" : "=&r"(n) : "rm"(m) : "cc");
  return static_cast<std::size_t>(n);
#elif defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(m));
#else
  std::size_t n = 0;
  for (; (m & 1) == 0; m >>= 1) ++n;
  return n;
#endif
}

// Whether the 64 bytes from `p` lie in one 4096-byte page, and so in the
// page of `p`.
inline bool fits_page(const char *p) noexcept {
  return reinterpret_cast<std::uintptr_t>(p) % 4096 <= 4096 - 64;
}

// The kind of the token walk's window at `p` and how many of its bits lie
// in front of `p`. Where a walk starts (`first`) the window is the 64 bytes
// from `p`, where they lie in its page: a short text ends in it. Behind it
// the windows are aligned blocks, kept in their own places (bit i for the
// block's byte i); the first of those, which the walk enters behind its
// first byte, is read from `p` (textscan_detail_from_p) where the 64 bytes
// lie in the page. Neither reads the bytes in front of `p`, which the walk
// (or a walk over a text in front) may just have cut: a load that takes
// them in waits for those stores. Each window's successor starts 64 bytes
// behind its first bit.
struct window_at {
  int kind;
  unsigned skip;
};
TEXTSCAN_HPP_INLINE window_at window_of(const char *p, int kind, bool first) noexcept {
  const unsigned offset = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) % 64);
  if (first && fits_page(p)) return {kind | textscan_detail_ahead, 0};
  if (offset != 0 && fits_page(p)) return {kind | textscan_detail_from_p, offset};
  return {kind, offset};
}

// The walks below take the text 64 bytes at a time: one call of
// textscan_detail_window_cuts() or textscan_detail_block_stops() gives
// the masks of the window ahead, read without writing, and each step
// takes the next stop from them and cuts there. So whenever a piece is
// handed out the text is cut up to it, as the loop of single calls leaves
// it, and is as it was behind it. A walk's state is a few words that an
// iterator keeps by value, which a loop keeps in registers: everything a
// step does is inlined, and the splits' window scan answers in registers
// too (the block scan through the masks it returns).

// A walk over split_at() or split_at_unquoted() cuts: the cuts still to
// make in the window, bit i for the character at origin + i. The windows
// are the 64 bytes from where the walk starts, then the 64 behind each, so
// that none holds a byte that the walk has cut.
struct split_state {
  char *start = nullptr;    // where the next piece starts
  char *origin = nullptr;   // null once the last piece is handed out
  std::uint64_t stops = 0;  // the cuts ahead in the window
  std::uint64_t end = 0;    // the bit of the NUL, or how the window ends (all ones in a section)
};

// Whether a window's `end` is the bit of its NUL (the other two answers
// are 0 and all ones).
inline bool ends_text(std::uint64_t end) noexcept { return end + 1 > 1; }

template <int Kind>
TEXTSCAN_HPP_INLINE void scan_for_cuts(split_state &s, char *p, char delim,
                                       std::uint64_t quoted) noexcept {
  const textscan_detail_cuts m = textscan_detail_window_cuts(p, delim, Kind, quoted);
  s.origin = p;
  s.stops = m.stops;
  s.end = m.end;
}

// The next piece from the window, where a cut lies ahead in it.
TEXTSCAN_HPP_INLINE bool next_piece(split_state &s, std::string_view &out) noexcept {
  if (s.stops == 0) return false;
  char *end = s.origin + lowest(s.stops);
  s.stops &= s.stops - 1;
  *end = '\0';
  out = span(s.start, end);
  s.start = end + 1;
  return true;
}

// The next piece from the windows behind, or the last piece, which ends at
// the NUL; `last` is set where it is handed out. False where the last
// piece has been handed out already.
template <int Kind>
TEXTSCAN_HPP_INLINE bool next_piece_ahead(split_state &s, std::string_view &out, char delim,
                                          bool &last) noexcept {
  if (s.origin == nullptr) return false;
  for (;;) {
    if (ends_text(s.end)) {
      out = span(s.start, s.origin + lowest(s.end));
      s = split_state{};
      last = true;
      return true;
    }
    // No NUL in the window: the text goes on behind it.
    scan_for_cuts<Kind>(s, s.origin + 64, delim, s.end);
    if (next_piece(s, out)) return true;
  }
}

// The pieces of split_at() (textscan_detail_plain) or split_at_unquoted()
// (textscan_detail_quoted). A piece starts outside the quoted sections, so
// a walk that goes on behind one starts outside them too.
template <int Kind>
class split_walk {
 public:
  using value_type = std::string_view;
  using state = split_state;

  split_walk(char *text, char delim) noexcept : text_(text), delim_(delim) {}

  static const char *where(const value_type &piece) noexcept { return piece.data(); }

  TEXTSCAN_HPP_INLINE void first(state &s) const noexcept {
    s = state{};
    if (text_ == nullptr) return;
    s.start = text_;
    scan_for_cuts<Kind>(s, text_, delim_, 0);
  }
  // The walk behind the piece handed out last.
  TEXTSCAN_HPP_INLINE void resume(state &s) const noexcept {
    s = state{};
    if (last_ || current_.data() == nullptr) return;
    s.start = text_ + (current_.data() - text_) + current_.size() + 1;
    scan_for_cuts<Kind>(s, s.start, delim_, 0);
  }
  TEXTSCAN_HPP_INLINE static bool next(state &s, value_type &out) noexcept {
    return next_piece(s, out);
  }
  TEXTSCAN_HPP_INLINE bool ahead(state &s, value_type &out) noexcept {
    return next_piece_ahead<Kind>(s, out, delim_, last_);
  }
  TEXTSCAN_HPP_INLINE void publish(const state &, const value_type &piece) noexcept {
    current_ = piece;
  }
  const value_type &current() const noexcept { return current_; }

 private:
  char *text_;
  char delim_;
  bool last_ = false;      // whether the piece handed out last ends at the NUL
  value_type current_{};  // the piece handed out last
};

// One window of a token walk: where tokens start and where they are cut,
// bit i for the character at origin + i, and the bit of the NUL, where the
// window holds it. The n-th cut ends the n-th token, and a step takes the
// start and the cut of one token, so where the window holds a cut still to
// make, it holds its token's start too.
struct token_window {
  char *origin = nullptr;    // null where there is no window
  std::uint64_t starts = 0;  // the tokens' starts ahead in the window
  std::uint64_t cuts = 0;    // the cuts ahead in the window
  std::uint64_t nul = 0;     // the bit of the NUL, where the window holds it
};

// A walk over next_token() calls: the window it stands in and, where that
// holds no NUL, the window behind it, scanned as the walk enters the one
// in front. So the scan of a window is under way while the walk hands out
// the tokens in front of it, and a step into it finds its masks ready.
struct token_state {
  token_window at;             // origin null once the walk has no more tokens
  token_window behind;         // the window behind `at`, where the text goes on into it
  std::uint64_t skipping = 1;  // whether the first character behind the windows is reached passing over spaces
};

// The starts and cuts of the window at `p`, from the masks of its
// delimiters and spaces. Each next_token() call passes over spaces; the
// first other character starts a token, unless it is the NUL; the token
// ends at the first delimiter or NUL, and a delimiter there is cut. With
// any delimiter but ' ' a token starts at the first character that is not
// a space at or behind each place where the walk starts to pass over
// spaces (behind each delimiter, and where the walk starts), and every
// delimiter is cut. With ' ' a token starts at each character that is not
// a space behind a space, and is cut at the space behind its last
// character. The masks are taken, and kept, in the block's own places (bit
// i for its byte i) while the carries run through them; the first window
// of a walk, where it is the 64 bytes from `p`, is a block of its own.
// `skipping`, whether the window's first character is reached passing over
// spaces, is set to whether the next window's is.
TEXTSCAN_HPP_INLINE token_window window_tokens(char *p, char delim, bool first,
                                               std::uint64_t &skipping) noexcept {
  const window_at w = window_of(p, textscan_detail_spaced, first);
  const textscan_detail_block m = textscan_detail_block_stops(p, delim, w.kind, 0);
  const unsigned skip = w.skip;
  const std::uint64_t nul = m.nul << skip;
  const std::uint64_t spaces = m.spaces << skip;
  // Every character from `p` to the NUL or the block's end that is not a
  // space, the NUL among them.
  const std::uint64_t others = ~spaces & (~std::uint64_t{0} << skip) & ((nul << 1) - 1);
  const std::uint64_t entry = skipping << skip;
  std::uint64_t starts, cuts;
  if (delim == ' ') {
    starts = others & ((spaces << 1) | entry);
    cuts = spaces & ((others << 1) | (entry ^ (std::uint64_t{1} << skip)));
    skipping = spaces >> 63;
  } else {
    // A place where the walk starts to pass over spaces that is a space
    // itself begins a run of them, which an addition carries through to
    // the character behind it.
    const std::uint64_t delims = m.delims << skip;
    const std::uint64_t passing = (delims << 1) | entry;
    const std::uint64_t behind = spaces + (passing & spaces);
    starts = (passing | behind) & others;
    cuts = delims;
    skipping = (delims >> 63) | static_cast<std::uint64_t>(behind < spaces);
  }
  return {reinterpret_cast<char *>(reinterpret_cast<std::uintptr_t>(p) - skip), starts & ~nul,
          cuts, nul};
}

// The window behind `w`, where the text goes on into it (`w` holds no
// NUL); else none.
TEXTSCAN_HPP_INLINE token_window window_behind(const token_window &w, char delim,
                                               std::uint64_t &skipping) noexcept {
  if (w.nul != 0) return token_window{};
  return window_tokens(w.origin + 64, delim, false, skipping);
}

// The walk from `p`, where it starts or goes on: the window at `p` and the
// one behind it.
TEXTSCAN_HPP_INLINE void scan_for_tokens(token_state &s, char *p, char delim) noexcept {
  s.at = window_tokens(p, delim, true, s.skipping);
  s.behind = window_behind(s.at, delim, s.skipping);
}

// The step into the window behind, which is there (the walk's window holds
// no NUL), and the scan of the one behind that.
TEXTSCAN_HPP_INLINE void step_behind(token_state &s, char delim) noexcept {
  s.at = s.behind;
  s.behind = window_behind(s.at, delim, s.skipping);
}

class token_walk {
 public:
  using value_type = std::string_view;
  using state = token_state;

  token_walk(char *text, char delim) noexcept : text_(text), delim_(delim) {}

  static const char *where(const value_type &token) noexcept { return token.data(); }

  TEXTSCAN_HPP_INLINE void first(state &s) const noexcept {
    s = state{};
    if (text_ != nullptr) scan_for_tokens(s, text_, delim_);
  }
  // The walk behind the token handed out last: behind its cut, passing
  // over spaces.
  TEXTSCAN_HPP_INLINE void resume(state &s) const noexcept {
    s = state{};
    if (last_ || current_.data() == nullptr) return;
    scan_for_tokens(s, text_ + (current_.data() - text_) + current_.size() + 1, delim_);
  }
  TEXTSCAN_HPP_INLINE static bool next(state &s, value_type &out) noexcept {
    token_window &w = s.at;
    if (w.cuts == 0) return false;
    char *token = w.origin + lowest(w.starts);
    w.starts &= w.starts - 1;
    char *end = w.origin + lowest(w.cuts);
    w.cuts &= w.cuts - 1;
    *end = '\0';
    out = span(token, end);
    return true;
  }
  TEXTSCAN_HPP_INLINE bool ahead(state &s, value_type &out) noexcept {
    if (s.at.origin == nullptr) return false;
    while (s.at.starts == 0) {
      if (s.at.nul != 0) {  // only spaces are left
        s = state{};
        return false;
      }
      step_behind(s, delim_);
    }
    char *token = s.at.origin + lowest(s.at.starts);
    s.at.starts &= s.at.starts - 1;
    while (s.at.cuts == 0) {
      if (s.at.nul != 0) {  // the last token, which ends at the NUL
        out = span(token, s.at.origin + lowest(s.at.nul));
        s = state{};
        last_ = true;
        return true;
      }
      step_behind(s, delim_);
    }
    char *end = s.at.origin + lowest(s.at.cuts);
    s.at.cuts &= s.at.cuts - 1;
    *end = '\0';
    out = span(token, end);
    return true;
  }
  TEXTSCAN_HPP_INLINE void publish(const state &, const value_type &token) noexcept {
    current_ = token;
  }
  const value_type &current() const noexcept { return current_; }

 private:
  char *text_;
  char delim_;
  bool last_ = false;      // whether the token handed out last ends at the NUL
  value_type current_{};  // the token handed out last
};

// A window's masks kept in its own places, bit i for origin[i], from its
// first byte, which the walk need not have reached (the first character of
// an aligned block): its first `skip` bits are clear, and the next window
// starts at origin + 64.
inline char *window_origin(char *p, unsigned skip) noexcept {
  return reinterpret_cast<char *>(reinterpret_cast<std::uintptr_t>(p) - skip);
}

// A walk over the form pairs: the '&' and the '=' still ahead in the
// window, bit i for the character at origin + i. Bits in front of `start`
// are clear: each pair takes its first '=' from them and drops the rest.
struct pair_state {
  char *start = nullptr;      // where the next pair starts
  char *origin = nullptr;     // null once the last pair is handed out
  std::uint64_t amps = 0;     // the '&' ahead in the window
  std::uint64_t equals = 0;   // the '=' ahead in the window
  std::uint64_t escapes = 0;  // the '%' and '+' ahead in the window
  std::uint64_t nul = 0;      // the bit of the NUL, where the window holds it
};

// The window at `p`, where a walk over `text` goes on. In the first 128
// bytes of the text the windows are the 64 bytes from where the walk
// stands (textscan_detail_ahead), where they lie in the page: a query of a
// few pairs ends in one or two, wherever it starts, and the first holds
// none of the bytes in front of the text, which the walk over a text in
// front of it may just have cut (a load would wait for those stores).
// Behind them the windows are aligned blocks; the first of those, which
// the walk enters behind its first byte, is read from `p` where the 64
// bytes lie in the page, its bits behind the block's end shifted out, as
// a load of the block would take in the bytes that the walk has just cut.
TEXTSCAN_HPP_INLINE void scan_for_pairs(pair_state &s, char *p, const char *text) noexcept {
  const unsigned offset = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) % 64);
  const bool fits = fits_page(p);
  const bool first = p - text < 128 && fits;
  const unsigned skip = first ? 0 : offset;
  const bool from_p = first || (offset != 0 && fits);
  const textscan_detail_block m = textscan_detail_block_stops(
      p, '&', from_p ? textscan_detail_paired | textscan_detail_ahead : textscan_detail_paired, 0);
  s.origin = window_origin(p, skip);
  s.amps = m.delims << skip;
  s.equals = m.spaces << skip;
  s.escapes = m.quoted << skip;
  s.nul = m.nul << skip;
}

// The pieces between the '&', each cut at its first '=' and name and value
// decoded by `Decode`, which returns the decoded text's end; the pieces as
// repeated split_at() calls cut them, and each piece's '=' as split_at()
// finds it, both from the masks of the windows, each window looked at
// once. A name or value without '%' or '+' is as decoding leaves it, and
// takes no call. An empty piece gives no pair (its '&' is cut).
template <char *(*Decode)(char *) noexcept>
class form_pair_walk {
 public:
  using value_type = form_pair;
  using state = pair_state;

  explicit form_pair_walk(char *text) noexcept : text_(text), rest_(text) {}

  static const char *where(const value_type &pair) noexcept { return pair.name.data(); }

  TEXTSCAN_HPP_INLINE void first(state &s) const noexcept {
    s = state{};
    if (text_ == nullptr) return;
    s.start = text_;
    scan_for_pairs(s, text_, text_);
  }
  // The walk behind the pair handed out last.
  TEXTSCAN_HPP_INLINE void resume(state &s) const noexcept {
    s = state{};
    if (rest_ == nullptr) return;
    s.start = rest_;
    scan_for_pairs(s, rest_, rest_);
  }
  TEXTSCAN_HPP_INLINE bool next(state &s, value_type &out) noexcept {
    while (s.origin != nullptr) {
      char *const name = s.start;
      char *equals = nullptr;
      char *end;
      bool name_escaped = false, value_escaped = false;
      for (;;) {
        // The piece's bits in the window: those in front of its '&', or all.
        const std::uint64_t piece =
            s.amps != 0 ? (s.amps & (~s.amps + 1)) - 1 : ~std::uint64_t{0};
        const std::uint64_t escapes = s.escapes & piece;
        if (equals != nullptr) {
          value_escaped |= escapes != 0;
        } else if (const std::uint64_t mine = s.equals & piece) {
          const std::uint64_t name_bits = (mine & (~mine + 1)) - 1;
          equals = s.origin + lowest(mine);
          name_escaped |= (escapes & name_bits) != 0;
          value_escaped |= (escapes & ~name_bits) != 0;
        } else {
          name_escaped |= escapes != 0;
        }
        if (s.amps != 0) {
          end = s.origin + lowest(s.amps);
          s.amps &= s.amps - 1;
          s.equals &= ~piece;
          s.escapes &= ~piece;
          s.start = end + 1;
          *end = '\0';
          break;
        }
        if (s.nul != 0) {  // the last piece, which ends at the NUL
          end = s.origin + lowest(s.nul);
          s = state{};
          break;
        }
        scan_for_pairs(s, s.origin + 64, text_);
      }
      if (end == name) continue;  // nothing between two '&'
      if (equals == nullptr) {
        // The empty value lies at the end of the piece.
        out.name = span(name, name_escaped ? Decode(name) : end);
        out.value = std::string_view(end, 0);
      } else {
        *equals = '\0';
        out.name = span(name, name_escaped ? Decode(name) : equals);
        out.value = span(equals + 1, value_escaped ? Decode(equals + 1) : end);
      }
      return true;
    }
    return false;
  }
  TEXTSCAN_HPP_INLINE bool ahead(state &, value_type &) noexcept { return false; }
  TEXTSCAN_HPP_INLINE void publish(const state &s, const value_type &pair) noexcept {
    current_ = pair;
    rest_ = s.start;
  }
  const value_type &current() const noexcept { return current_; }

 private:
  char *text_;
  char *rest_;            // where the walk goes on; null once it is over
  value_type current_{};  // the pair handed out last
};

// A single-pass range over the pieces that a walk cuts. The range holds
// the walk: the piece handed out last, which each step of an iterator
// writes back. An iterator holds the walk's state and the piece by value,
// so that a loop keeps them in registers; where another iterator of the
// range has stepped on in the meantime (the range's piece is not its
// own), it takes the walk up from the range's piece, so that every
// iterator goes on from where the walk stands, as one that kept nothing
// would.
template <class Walk>
class cut_range {
 public:
  using value_type = typename Walk::value_type;

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = typename Walk::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type *;
    using reference = const value_type &;

    // What `it++` gives: the piece `it` stood on before.
    class postfix {
     public:
      explicit postfix(const value_type &value) noexcept : value_(value) {}
      const value_type &operator*() const noexcept { return value_; }

     private:
      value_type value_;
    };

    iterator() noexcept = default;

    reference operator*() const noexcept { return current_; }
    pointer operator->() const noexcept { return &current_; }
    TEXTSCAN_HPP_INLINE iterator &operator++() noexcept {
      step();
      return *this;
    }
    TEXTSCAN_HPP_INLINE postfix operator++(int) noexcept {
      postfix before(current_);
      step();
      return before;
    }

    friend bool operator==(const iterator &a, const iterator &b) noexcept {
      return a.at_end() == b.at_end() && (a.at_end() || a.range_ == b.range_);
    }
    friend bool operator!=(const iterator &a, const iterator &b) noexcept { return !(a == b); }

   private:
    friend class cut_range;
    explicit iterator(cut_range *range) noexcept : range_(range) {}
    // An iterator that has walked past the last piece lets go of its range.
    bool at_end() const noexcept { return range_ == nullptr; }
    TEXTSCAN_HPP_INLINE void step() noexcept {
      Walk &walk = range_->walk_;
      if (Walk::where(walk.current()) != Walk::where(current_)) {
        walk.resume(state_);  // another iterator stepped on
      }
      if (walk.next(state_, current_) || walk.ahead(state_, current_)) {
        walk.publish(state_, current_);
      } else {
        current_ = value_type{};
        walk.publish(state_, current_);
        range_ = nullptr;
      }
    }

    cut_range *range_ = nullptr;
    typename Walk::state state_{};
    value_type current_{};
  };

  cut_range(char *text, char delim) noexcept : walk_(text, delim) {}
  explicit cut_range(char *text) noexcept : walk_(text) {}

  // Cuts the first piece on the first call; later calls go on from where the
  // walk stands. Only a range that outlives the call has a begin(): the
  // iterator points into it.
  TEXTSCAN_HPP_INLINE iterator begin() & noexcept {
    if (!started_) {
      started_ = true;
      iterator it(this);
      walk_.first(it.state_);
      it.step();
      return it;
    }
    if (Walk::where(walk_.current()) == nullptr) return iterator();  // the walk is over
    iterator it(this);
    walk_.resume(it.state_);
    it.current_ = walk_.current();
    return it;
  }
  iterator begin() && = delete;  // the range is a temporary: keep it in a variable
  iterator end() noexcept { return iterator(); }

 private:
  Walk walk_;
  bool started_ = false;
};

}  // namespace detail

using token_range = detail::cut_range<detail::token_walk>;
using piece_range = detail::cut_range<detail::split_walk<textscan_detail_plain>>;
using field_range = detail::cut_range<detail::split_walk<textscan_detail_quoted>>;
using form_pair_range = detail::cut_range<detail::form_pair_walk<form_decode_end>>;
using form_pair_strict_range = detail::cut_range<detail::form_pair_walk<form_decode_strict>>;

// tokens()
//
// Returns the tokens that next_token(&cursor, delim) takes from `text` one
// call after another, starting with `cursor` at `text`: spaces (0x20) in
// front of each token are skipped, and each token is cut at the next `delim`
// by writing '\0' over it. The last token runs to the end of the text, which
// it leaves unchanged. Two delimiters in a row give an empty token; with
// `delim` ' ' runs of spaces give none. The range is empty when `text` is
// empty, holds only spaces, or is null.
//
//   char buf[] = " ls  -l,,x";
//   for (std::string_view token : textscan::tokens(buf, ','))
//     ...                        // "ls  -l" (buf + 1), "" (buf + 8), "x"
//   // buf: " ls  -l\0\0x"
inline token_range tokens(char *text, char delim) noexcept {
  return token_range(text, delim);
}
// The text is cut in place, so it must be writable: a string literal, a
// `const char *` or a `const` array is refused.
template <class Char>
token_range tokens(const Char *text, char delim) = delete;

// pieces()
//
// Returns the pieces that repeated split_at() cuts `text` into: each piece
// ends at a `delim`, over which '\0' is written, and the last piece is the
// rest of the text, left unchanged. Spaces are kept. So `n` delimiters give
// `n + 1` pieces: an empty text gives one empty piece, a delimiter first or
// last an empty piece there, and two in a row an empty piece between them.
// With `delim` '\0' the one piece is the whole text. The range is empty when
// `text` is null.
//
//   char buf[] = "a,,b c,";
//   for (std::string_view piece : textscan::pieces(buf, ','))
//     ...                        // "a", "", "b c", ""
//   // buf: "a\0\0b c\0"
inline piece_range pieces(char *text, char delim) noexcept {
  return piece_range(text, delim);
}
template <class Char>
piece_range pieces(const Char *text, char delim) = delete;

// fields()
//
// Returns the pieces that repeated split_at_unquoted() cuts `text` into: as
// pieces(), but a `delim` inside a double-quoted section ("...") does not
// cut, and the quotes stay in the fields. A quote that is never closed runs
// to the end of the text: from there on nothing is cut, and the last field
// holds the rest, delimiters and all. The range is empty when `text` is
// null.
//
//   char buf[] = "x,\"a,b\",\"c,d";
//   for (std::string_view field : textscan::fields(buf, ','))
//     ...                        // "x", "\"a,b\"", "\"c,d"
//   // buf: "x\0\"a,b\"\0\"c,d"
inline field_range fields(char *text, char delim) noexcept {
  return field_range(text, delim);
}
template <class Char>
field_range fields(const Char *text, char delim) = delete;

// form_pairs()
//
// Returns the `name=value` pairs of a form body or query string
// (application/x-www-form-urlencoded): `text` is cut at each '&', each piece
// at its first '=', and name and value are each decoded in place as
// form_decode() decodes, '+' to a space and "%XX" to a byte (the range calls
// form_decode_end(), which says where the decoded text ends, on each name
// and value that holds a '+' or '%'; the others decode to themselves). Cutting comes
// before decoding, so an encoded "%26" or "%3D" stays part of its name or
// value.
//
// A piece without '=' gives an empty value, "=x" an empty name, and "a=b=c"
// the value "b=c". An empty piece (two '&' in a row, or a '&' first or last)
// gives no pair. "%00" decodes to a '\0' inside the view, which then goes on
// behind it; a C API that reads data() sees the name or value end there.
// Every view is NUL-terminated, the empty value of a piece without '=' too.
// The range is empty when `text` is empty, holds only '&', or is null.
//
//   char buf[] = "q=a+b%26c&&flag&=x";
//   for (auto [name, value] : textscan::form_pairs(buf))
//     ...                        // ("q", "a b&c"), ("flag", ""), ("", "x")
//   // buf: "q\0a b&c\0c\0\0flag\0\0x"   (the 'c' behind "a b&c" is a byte that
//   //                                    decoding left where it was)
inline form_pair_range form_pairs(char *text) noexcept {
  return form_pair_range(text);
}
template <class Char>
form_pair_range form_pairs(const Char *text) = delete;

// form_pairs_strict()
//
// The pairs of form_pairs(), cut the same way, with name and value decoded
// as web browsers decode them, by form_decode_strict(): '+' to a space, a
// '%' followed by two hexadecimal digits to the byte they denote, and every
// other '%' kept as it is, with what follows it.
//
//   char buf[] = "q=100%+sure&p=%41%zz";
//   for (auto [name, value] : textscan::form_pairs_strict(buf))
//     ...                        // ("q", "100% sure"), ("p", "A%zz")
//   // buf: "q\0100% sure\0p\0A%zz\0z"
inline form_pair_strict_range form_pairs_strict(char *text) noexcept {
  return form_pair_strict_range(text);
}
template <class Char>
form_pair_strict_range form_pairs_strict(const Char *text) = delete;

}  // namespace textscan

#undef TEXTSCAN_HPP_INLINE
#undef TEXTSCAN_HPP_FILL

#endif  // C++17
#endif  // TEXTSCAN_TEXTSCAN_HPP_
