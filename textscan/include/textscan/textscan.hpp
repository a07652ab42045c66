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

// The walks fill their window of pieces ahead in a call of its own, so that
// what a loop inlines is the step from one piece to the next.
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

// How many pieces a range cuts ahead with one call of a bulk routine: enough
// for a CSV line or a query string in one call, few enough that a walk
// stopped after its first piece has not cut far for nothing.
constexpr int kLookAhead = 16;

// The characters from `begin` up to `end`.
inline std::string_view span(const char *begin, const char *end) noexcept {
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The piece from `begin` to the end of the text: the one length that no
// routine gives.
inline std::string_view rest_view(const char *begin) noexcept {
  return std::string_view(begin, std::strlen(begin));
}

// The walks below cut up to kLookAhead pieces in one call of the bulk
// routine, take what they need while those cuts are in place, and put the
// delimiter back over every cut but the first. Each piece is cut again as it
// is handed out. So after each piece the text is as the loop of single
// calls leaves it: cut up to the piece handed out, as it was behind it.

// The pieces that split_all() or split_all_unquoted() cut, a window of them
// per call. The window's last piece, where the call stored as many as it
// could, is the start of the next call; otherwise it is the last piece of
// the text, which runs to the terminating NUL.
template <int (*SplitAll)(char *, char, char **, int) noexcept>
class piece_window {
 public:
  explicit piece_window(char *text) noexcept : rest_(text) {}
  // A copy copies the pieces the call stored, not the slots it left alone.
  piece_window(const piece_window &other) noexcept { *this = other; }
  piece_window &operator=(const piece_window &other) noexcept {
    rest_ = other.rest_;
    ready_ = other.ready_;
    stored_ = other.stored_;
    for (int i = 0; i < stored_; ++i) found_[i] = other.found_[i];
    return *this;
  }

  // The next piece, its delimiter cut again: `cut` is where, or null for
  // the last piece of the text. `at` is the position in the window, which
  // the caller keeps.
  bool next(int &at, char delim, char *&piece, char *&cut) noexcept {
    if (at == ready_) {
      if (!fill(delim)) return false;
      at = 0;
    }
    piece = found_[at++];
    cut = nullptr;
    if (at < stored_) {
      cut = found_[at] - 1;
      *cut = '\0';
    }
    return true;
  }

 private:
  TEXTSCAN_HPP_FILL bool fill(char delim) noexcept {
    if (rest_ == nullptr) return false;
    stored_ = SplitAll(rest_, delim, found_, kLookAhead + 1);
    if (stored_ > kLookAhead) {
      ready_ = kLookAhead;
      rest_ = found_[kLookAhead];
    } else {
      ready_ = stored_;
      rest_ = nullptr;
    }
    for (int i = 2; i < stored_; ++i) found_[i][-1] = delim;
    return true;  // a text that is not null has a piece
  }

  char *rest_;      // where the next call starts; null once the text is cut
  int ready_ = 0;   // the pieces of the window to hand out
  int stored_ = 0;  // the pieces the call stored
  char *found_[kLookAhead + 1];
};

template <int (*SplitAll)(char *, char, char **, int) noexcept>
class split_step {
 public:
  using value_type = std::string_view;

  split_step(char *text, char delim) noexcept : window_(text), delim_(delim) {}

  static const char *where(const value_type &piece) noexcept { return piece.data(); }

  bool next(int &at, value_type &out) noexcept {
    char *piece;
    char *cut;
    if (!window_.next(at, delim_, piece, cut)) return false;
    out = cut != nullptr ? span(piece, cut) : rest_view(piece);
    return true;
  }

 private:
  piece_window<SplitAll> window_;
  char delim_;
};

// The last character in front of `behind` that is not a space (0x20), where
// one lies at `begin` or behind it. Spaces come in runs of any length, so a
// loop over them mispredicts its exit at almost every run; where 8
// characters in front of `behind` lie in the text, the highest of them that
// is not a space comes from their bits instead.
inline char *last_non_space(const char *begin, char *behind) noexcept {
#if defined(__GNUC__) && defined(__BYTE_ORDER__)
  if (behind - begin >= 8) {
    std::uint64_t word;
    std::memcpy(&word, behind - 8, 8);
    word ^= 0x2020202020202020u;  // a space to a zero byte
    if (word != 0) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      return behind - 1 - (__builtin_clzll(word) >> 3);
#else
      return behind - 1 - (__builtin_ctzll(word) >> 3);
#endif
    }
  }
#endif
  char *at = behind - 1;
  while (*at == ' ') --at;
  return at;
}

// next_tokens(), a window of tokens per call. A token that next_token() cut
// ends at the NUL it wrote over the delimiter, in front of the spaces that
// the walk skipped behind it to the next token or to the end of the text;
// a token that it did not cut runs up to the terminating NUL, which the
// cursor rests on, and neither is empty nor begins with a space. So the
// last character that is not a space in front of where the walk stands
// behind a token is the NUL of its cut, or a character of a token that was
// not cut.
class token_step {
 public:
  using value_type = std::string_view;

  token_step(char *text, char delim) noexcept : text_(text), cursor_(text), delim_(delim) {}
  token_step(const token_step &other) noexcept { *this = other; }
  token_step &operator=(const token_step &other) noexcept {
    text_ = other.text_;
    cursor_ = other.cursor_;
    delim_ = other.delim_;
    more_ = other.more_;
    ready_ = other.ready_;
    for (int i = 0; i < ready_; ++i) {
      start_[i] = other.start_[i];
      end_[i] = other.end_[i];
    }
    return *this;
  }

  static const char *where(const value_type &token) noexcept { return token.data(); }

  bool next(int &at, value_type &out) noexcept {
    if (at == ready_) {
      if (!fill()) return false;
      at = 0;
    }
    char *end = end_[at];
    if (*end != '\0') *end = '\0';  // a cut put back
    out = span(start_[at++], end);
    return true;
  }

 private:
  TEXTSCAN_HPP_FILL bool fill() noexcept {
    if (!more_) return false;
    const int found = next_tokens(&cursor_, delim_, start_, kLookAhead);
    more_ = found == kLookAhead;
    if (found == 0) return false;
    ready_ = found;
    // Behind each token but the last, the next token: the cut lies in front
    // of it. The ends are all found before the first delimiter is put back,
    // so that no look waits for a write it overlaps.
    for (int i = 0; i + 1 < found; ++i) end_[i] = last_non_space(text_, start_[i + 1]);
    char *last = last_non_space(text_, cursor_);
    const bool last_cut = *last == '\0';
    end_[found - 1] = last_cut ? last : cursor_;  // not cut: the terminating NUL
    // The first cut stays.
    for (int i = 1; i + 1 < found; ++i) *end_[i] = delim_;
    if (last_cut && found != 1) *last = delim_;
    return true;
  }

  const char *text_;
  char *cursor_;
  char delim_;
  bool more_ = true;  // whether the last call stored as many tokens as it could
  int ready_ = 0;
  char *start_[kLookAhead];
  char *end_[kLookAhead];
};

// The pieces between the '&' as split_step cuts them, each at its first '='
// and decoded by `Decode`, which returns the decoded text's end. An empty
// piece gives no pair.
template <char *(*Decode)(char *) noexcept>
class form_pair_step {
 public:
  using value_type = form_pair;

  explicit form_pair_step(char *text) noexcept : window_(text) {}

  static const char *where(const value_type &pair) noexcept { return pair.name.data(); }

  bool next(int &at, value_type &out) noexcept {
    char *name;
    char *end;
    while (window_.next(at, '&', name, end)) {
      if (*name == '\0') continue;  // nothing between two '&'
      char *value = split_at(name, '=');
      if (value == nullptr) {
        // The empty value lies at the end of the piece as it was.
        if (end == nullptr) end = name + std::strlen(name);
        out.name = span(name, Decode(name));
        out.value = std::string_view(end, 0);
      } else {
        out.name = span(name, Decode(name));
        out.value = span(value, Decode(value));
      }
      return true;
    }
    return false;
  }

 private:
  piece_window<split_all> window_;
};

// A single-pass range over the pieces that `Step` cuts, one per next().
// The range holds where the walk stands: the piece handed out and the
// position in the Step's window. An iterator holds a copy of both, so that
// a loop keeps them in registers, and writes them back with each step; it
// takes them from the range again where another iterator of the range
// stepped on in the meantime, so that every iterator goes on from where the
// walk stands, as one that kept nothing would.
template <class Step>
class cut_range {
 public:
  using value_type = typename Step::value_type;

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = typename Step::value_type;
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
    explicit iterator(cut_range *range) noexcept
        : range_(range), current_(range->current_), at_(range->at_), done_(range->done_) {}
    bool at_end() const noexcept { return range_ == nullptr || done_; }
    void step() noexcept {
      cut_range &range = *range_;
      if (Step::where(range.current_) != Step::where(current_)) {
        at_ = range.at_;  // another iterator stepped on
      }
      done_ = !range.step_.next(at_, current_);
      range.current_ = current_;
      range.at_ = at_;
      range.done_ = done_;
    }

    cut_range *range_ = nullptr;
    value_type current_{};
    int at_ = 0;
    bool done_ = true;
  };

  cut_range(char *text, char delim) noexcept : step_(text, delim) {}
  explicit cut_range(char *text) noexcept : step_(text) {}

  // Cuts the first piece on the first call; later calls go on from where the
  // walk stands. Only a range that outlives the call has a begin(): the
  // iterator points into it.
  iterator begin() & noexcept {
    if (!started_) {
      started_ = true;
      done_ = !step_.next(at_, current_);
    }
    return iterator(this);
  }
  iterator begin() && = delete;  // the range is a temporary: keep it in a variable
  iterator end() noexcept { return iterator(); }

 private:
  Step step_;
  value_type current_{};
  int at_ = 0;  // the position in the Step's window
  bool started_ = false;
  bool done_ = false;
};

}  // namespace detail

using token_range = detail::cut_range<detail::token_step>;
using piece_range = detail::cut_range<detail::split_step<split_all>>;
using field_range = detail::cut_range<detail::split_step<split_all_unquoted>>;
using form_pair_range = detail::cut_range<detail::form_pair_step<form_decode_end>>;
using form_pair_strict_range = detail::cut_range<detail::form_pair_step<form_decode_strict>>;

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
