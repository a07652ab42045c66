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
// The ranges cut with the bulk routines (split_all(), split_all_unquoted(),
// next_tokens()), a few pieces ahead per call, and put back at once what
// they cut ahead: whenever a piece is handed out, the text is cut up to it,
// as the loop of single calls leaves it, and is as it was behind it, also
// where the walk stops there. What a range has looked at ahead it does not
// look at again, so the text behind the piece handed out must not change
// while the walk goes on, other than through the range (the pieces handed
// out may be changed at will, their NULs included; a copy of a range is
// another range: walk one of them).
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
// aligned 64-byte block that holds `p`, which must be a character of a
// text (its NUL included); bit i of each mask stands for p[i], from `p` to
// the last byte of the block, and the bits behind the first NUL at or
// after `p` are clear:
// - delims: the characters equal to `delim` (none for '\0'); with
//   textscan_detail_quoted, only those outside double-quoted sections as
//   split_at_unquoted() passes over them, `quoted` being all ones where `p`
//   stands inside one (with '"' as `delim` no section opens);
// - spaces: the spaces (0x20), with textscan_detail_spaced, else none;
// - nul: the bit of the first NUL, or 0;
// - quoted: how the block ends, all ones inside a section, else 0.
extern "C" {
enum textscan_detail_kind { textscan_detail_plain, textscan_detail_quoted, textscan_detail_spaced };
struct textscan_detail_block {
  std::uint64_t delims;
  std::uint64_t spaces;
  std::uint64_t nul;
  std::uint64_t quoted;
};
TEXTSCAN_API textscan_detail_block textscan_detail_block_stops(const char *p, char delim, int kind,
                                                               std::uint64_t quoted) TEXTSCAN_NOEXCEPT;
}

// The walks take the next block in a call of its own, so that what a loop
// inlines is the step from one piece to the next.
#if defined(__GNUC__)
#define TEXTSCAN_HPP_FILL __attribute__((noinline))
#elif defined(_MSC_VER)
#define TEXTSCAN_HPP_FILL __declspec(noinline)
#else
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
inline unsigned lowest(std::uint64_t m) noexcept {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(m));
#else
  unsigned n = 0;
  for (; (m & 1) == 0; m >>= 1) ++n;
  return n;
#endif
}

// The first character of the aligned 64-byte block behind the one that
// holds `p`.
inline char *next_block(char *p) noexcept {
  return p + (64 - static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(p) % 64));
}

// The walks below take the text a block at a time: one call of
// textscan_detail_block_stops() gives the masks of the aligned 64-byte
// block ahead, read without writing, and each step takes the next stop
// from them and cuts there. So whenever a piece is handed out the text is
// cut up to it, as the loop of single calls leaves it, and is as it was
// behind it. A walk's state is a few words that an iterator keeps by
// value, in registers in a loop; a step that needs the next block calls a
// function of the walk that is not inlined, which takes the state and
// gives it back by value, so that no address of the iterator escapes and
// no cut written into the text is taken as a change of the state.

// What a walk's step gives where it needs the next block: the state, and
// the piece, if there is one.
template <class State, class Value>
struct step_result {
  State state;
  Value value;
  bool got;
};

// A walk over split_at() or split_at_unquoted() cuts: the cuts still to
// make in the block, bit i for the character at origin + i.
struct split_state {
  char *start = nullptr;     // where the next piece starts
  char *origin = nullptr;    // null once the last piece is handed out
  std::uint64_t stops = 0;   // the cuts ahead in the block
  std::uint64_t nul = 0;     // the bit of the NUL, where the block holds it
  std::uint64_t quoted = 0;  // all ones where the block ends inside a quoted section
};

template <int Kind>
inline void scan_for_cuts(split_state &s, char *p, char delim) noexcept {
  const textscan_detail_block m = textscan_detail_block_stops(p, delim, Kind, s.quoted);
  s.origin = p;
  s.stops = m.delims;
  s.nul = m.nul;
  s.quoted = m.quoted;
}

// The next piece from the block, where a cut lies ahead in it.
inline bool next_piece(split_state &s, std::string_view &out) noexcept {
  if (s.stops == 0) return false;
  char *end = s.origin + lowest(s.stops);
  s.stops &= s.stops - 1;
  *end = '\0';
  out = span(s.start, end);
  s.start = end + 1;
  return true;
}

// The next piece from the blocks behind, or the last piece, which ends at
// the NUL; `last` is set where it is handed out.
template <int Kind>
TEXTSCAN_HPP_FILL step_result<split_state, std::string_view> next_piece_ahead(split_state s,
                                                                              char delim,
                                                                              bool &last) noexcept {
  step_result<split_state, std::string_view> r{s, {}, false};
  if (s.origin == nullptr) return r;
  for (;;) {
    if (r.state.nul != 0) {
      r.value = span(r.state.start, r.state.origin + lowest(r.state.nul));
      r.state = split_state{};
      r.got = true;
      last = true;
      return r;
    }
    scan_for_cuts<Kind>(r.state, next_block(r.state.origin), delim);
    if (next_piece(r.state, r.value)) {
      r.got = true;
      return r;
    }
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

  TEXTSCAN_HPP_FILL state first() const noexcept {
    state s;
    if (text_ != nullptr) {
      s.start = text_;
      scan_for_cuts<Kind>(s, text_, delim_);
    }
    return s;
  }
  // The walk behind the piece handed out last.
  TEXTSCAN_HPP_FILL state resume() const noexcept {
    state s;
    if (last_ || current_.data() == nullptr) return s;
    s.start = text_ + (current_.data() - text_) + current_.size() + 1;
    scan_for_cuts<Kind>(s, s.start, delim_);
    return s;
  }
  static bool next(state &s, value_type &out) noexcept { return next_piece(s, out); }
  step_result<state, value_type> ahead(const state &s) noexcept {
    return next_piece_ahead<Kind>(s, delim_, last_);
  }
  void publish(const state &, const value_type &piece) noexcept { current_ = piece; }
  const value_type &current() const noexcept { return current_; }

 private:
  char *text_;
  char delim_;
  bool last_ = false;      // whether the piece handed out last ends at the NUL
  value_type current_{};  // the piece handed out last
};

// A walk over next_token() calls: where tokens start and where they are
// cut, bit i for the character at origin + i. The n-th cut ends the n-th
// token, and a step takes the start and the cut of one token, so where the
// block holds a cut still to make, it holds its token's start too.
struct token_state {
  char *origin = nullptr;      // null once the walk has no more tokens
  std::uint64_t starts = 0;    // the tokens' starts ahead in the block
  std::uint64_t cuts = 0;      // the cuts ahead in the block
  std::uint64_t nul = 0;       // the bit of the NUL, where the block holds it
  std::uint64_t skipping = 1;  // whether the next block's first character is reached passing over spaces
};

// The starts and cuts of the block at `p`, from the masks of its
// delimiters and spaces. Each next_token() call passes over spaces; the
// first other character starts a token, unless it is the NUL; the token
// ends at the first delimiter or NUL, and a delimiter there is cut. With
// any delimiter but ' ' a token starts at the first character that is not
// a space at or behind each place where the walk starts to pass over
// spaces (behind each delimiter, and where the walk starts), and every
// delimiter is cut. With ' ' a token starts at each character that is not
// a space behind a space, and is cut at the space behind its last
// character. The masks are taken in the block's own places (bit i for its
// byte i) while the carries run through them.
inline void scan_for_tokens(token_state &s, char *p, char delim) noexcept {
  const textscan_detail_block m = textscan_detail_block_stops(p, delim, textscan_detail_spaced, 0);
  const unsigned skip = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) % 64);
  const std::uint64_t nul = m.nul << skip;
  const std::uint64_t spaces = m.spaces << skip;
  // Every character from `p` to the NUL or the block's end that is not a
  // space, the NUL among them.
  const std::uint64_t others = ~spaces & (~std::uint64_t{0} << skip) & ((nul << 1) - 1);
  const std::uint64_t entry = s.skipping << skip;
  std::uint64_t starts, cuts;
  if (delim == ' ') {
    starts = others & ((spaces << 1) | entry);
    cuts = spaces & ((others << 1) | (entry ^ (std::uint64_t{1} << skip)));
    s.skipping = spaces >> 63;
  } else {
    // A place where the walk starts to pass over spaces that is a space
    // itself begins a run of them, which an addition carries through to
    // the character behind it.
    const std::uint64_t delims = m.delims << skip;
    const std::uint64_t passing = (delims << 1) | entry;
    const std::uint64_t behind = spaces + (passing & spaces);
    starts = (passing | behind) & others;
    cuts = delims;
    s.skipping = (delims >> 63) | static_cast<std::uint64_t>(behind < spaces);
  }
  s.origin = p;
  s.starts = (starts & ~nul) >> skip;
  s.cuts = cuts >> skip;
  s.nul = m.nul;
}

class token_walk {
 public:
  using value_type = std::string_view;
  using state = token_state;

  token_walk(char *text, char delim) noexcept : text_(text), delim_(delim) {}

  static const char *where(const value_type &token) noexcept { return token.data(); }

  TEXTSCAN_HPP_FILL state first() const noexcept {
    state s;
    if (text_ != nullptr) scan_for_tokens(s, text_, delim_);
    return s;
  }
  // The walk behind the token handed out last: behind its cut, passing
  // over spaces.
  TEXTSCAN_HPP_FILL state resume() const noexcept {
    state s;
    if (last_ || current_.data() == nullptr) return s;
    scan_for_tokens(s, text_ + (current_.data() - text_) + current_.size() + 1, delim_);
    return s;
  }
  static bool next(state &s, value_type &out) noexcept {
    if (s.cuts == 0) return false;
    char *token = s.origin + lowest(s.starts);
    s.starts &= s.starts - 1;
    char *end = s.origin + lowest(s.cuts);
    s.cuts &= s.cuts - 1;
    *end = '\0';
    out = span(token, end);
    return true;
  }
  TEXTSCAN_HPP_FILL step_result<state, value_type> ahead(state s) noexcept {
    step_result<state, value_type> r{s, {}, false};
    if (s.origin == nullptr) return r;
    while (r.state.starts == 0) {
      if (r.state.nul != 0) {  // only spaces are left
        r.state = state{};
        return r;
      }
      scan_for_tokens(r.state, next_block(r.state.origin), delim_);
    }
    char *token = r.state.origin + lowest(r.state.starts);
    r.state.starts &= r.state.starts - 1;
    r.got = true;
    while (r.state.cuts == 0) {
      if (r.state.nul != 0) {  // the last token, which ends at the NUL
        r.value = span(token, r.state.origin + lowest(r.state.nul));
        r.state = state{};
        last_ = true;
        return r;
      }
      scan_for_tokens(r.state, next_block(r.state.origin), delim_);
    }
    char *end = r.state.origin + lowest(r.state.cuts);
    r.state.cuts &= r.state.cuts - 1;
    *end = '\0';
    r.value = span(token, end);
    return r;
  }
  void publish(const state &, const value_type &token) noexcept { current_ = token; }
  const value_type &current() const noexcept { return current_; }

 private:
  char *text_;
  char delim_;
  bool last_ = false;      // whether the token handed out last ends at the NUL
  value_type current_{};  // the token handed out last
};

// The pieces between the '&' as split_walk cuts them, each at its first '='
// and decoded by `Decode`, which returns the decoded text's end. An empty
// piece gives no pair.
template <char *(*Decode)(char *) noexcept>
class form_pair_walk {
 public:
  using value_type = form_pair;
  using state = split_state;

  explicit form_pair_walk(char *text) noexcept : text_(text) {}

  static const char *where(const value_type &pair) noexcept { return pair.name.data(); }

  TEXTSCAN_HPP_FILL state first() const noexcept {
    state s;
    if (text_ != nullptr) {
      s.start = text_;
      scan_for_cuts<textscan_detail_plain>(s, text_, '&');
    }
    return s;
  }
  TEXTSCAN_HPP_FILL state resume() const noexcept {
    state s;
    if (last_ || current_.name.data() == nullptr) return s;
    s.start = next_;
    scan_for_cuts<textscan_detail_plain>(s, s.start, '&');
    return s;
  }
  bool next(state &s, value_type &out) noexcept {
    std::string_view piece;
    for (;;) {
      if (!next_piece(s, piece)) {
        const auto r = next_piece_ahead<textscan_detail_plain>(s, '&', last_);
        s = r.state;
        if (!r.got) return false;
        piece = r.value;
      }
      if (!piece.empty()) break;  // nothing between two '&'
    }
    char *name = text_ + (piece.data() - text_);
    char *end = name + piece.size();
    char *value = split_at(name, '=');
    out.name = span(name, Decode(name));
    // The empty value of a piece without '=' lies at the end of the piece.
    out.value = value == nullptr ? std::string_view(end, 0) : span(value, Decode(value));
    return true;
  }
  step_result<state, value_type> ahead(const state &s) noexcept { return {s, {}, false}; }
  void publish(const state &s, const value_type &pair) noexcept {
    current_ = pair;
    next_ = s.start;
  }
  const value_type &current() const noexcept { return current_; }

 private:
  char *text_;
  bool last_ = false;      // whether the last piece between the '&' is handed out
  char *next_ = nullptr;   // where the piece behind the pair handed out last starts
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
    iterator &operator++() noexcept {
      step();
      return *this;
    }
    postfix operator++(int) noexcept {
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
    iterator(cut_range *range, const typename Walk::state &state, const value_type &current) noexcept
        : range_(range), state_(state), current_(current) {}
    bool at_end() const noexcept { return range_ == nullptr || Walk::where(current_) == nullptr; }
    void step() noexcept {
      Walk &walk = range_->walk_;
      if (Walk::where(walk.current()) != Walk::where(current_)) {
        state_ = walk.resume();  // another iterator stepped on
      }
      if (!walk.next(state_, current_)) {
        const auto r = walk.ahead(state_);
        state_ = r.state;
        current_ = r.got ? r.value : value_type{};
      }
      walk.publish(state_, current_);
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
  iterator begin() & noexcept {
    if (!started_) {
      started_ = true;
      iterator it(this, walk_.first(), value_type{});
      it.step();
      return it;
    }
    return iterator(this, walk_.resume(), walk_.current());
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
// form_decode_end(), which says where the decoded text ends). Cutting comes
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

#undef TEXTSCAN_HPP_FILL

#endif  // C++17
#endif  // TEXTSCAN_TEXTSCAN_HPP_
