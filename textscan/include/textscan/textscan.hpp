// textscan.hpp: the routines of textscan.h as C++ ranges
//
// Four functions that walk a caller-owned, mutable, NUL-terminated text and
// hand out its pieces one at a time, cutting the text as they go, the way a
// loop over next_token(), split_at(), split_at_unquoted() and form_decode()
// would. Each piece is a std::string_view into the text whose data() is
// NUL-terminated (data()[size()] == '\0'), so it can go on to a C API as it
// is. The ranges allocate nothing, throw nothing and keep no copy of the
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

#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>

#include <textscan/textscan.h>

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

// The piece from `begin` to the end of the text: the one length that no
// routine gives.
inline std::string_view rest_view(const char *begin) noexcept {
  return std::string_view(begin, std::strlen(begin));
}

// The cut that next_token() made: when it wrote '\0' over a delimiter the
// cursor rests behind it, otherwise on the terminating NUL behind a token
// of at least one character.
inline std::string_view token_view(const char *token, const char *cursor) noexcept {
  const char *end = cursor[-1] == '\0' ? cursor - 1 : cursor;
  return std::string_view(token, static_cast<std::size_t>(end - token));
}

// Decodes the `length` characters at `text`, which end at a NUL, with
// form_decode() and returns the decoded text, which may hold a '\0' from
// "%00". form_decode() ends the decoded text with a '\0' and leaves the
// bytes behind it up to the old NUL as they were, none of them NUL; each
// '%' shortens the text by two characters at most. So the new end is the
// last NUL among the last 2 * count_char(text, '%') characters, or the old
// one where there is none, and finding it reads only the bytes decoding
// dropped.
inline std::string_view decode(char *text, std::size_t length) noexcept {
  const int escapes = count_char(text, '%');
  form_decode(text);
  if (escapes == 0) return std::string_view(text, length);
  const std::size_t most_dropped = 2 * static_cast<std::size_t>(escapes);
  const char *low = escapes < INT_MAX && most_dropped < length ? text + length - most_dropped : text;
  for (const char *at = text + length; at != low;) {
    if (*--at == '\0') return std::string_view(text, static_cast<std::size_t>(at - text));
  }
  return std::string_view(text, length);
}

struct token_step {
  using value_type = std::string_view;
  char *cursor;
  char delim;
  bool next(value_type &out) noexcept {
    char *token = next_token(&cursor, delim);
    if (token == nullptr) return false;
    out = token_view(token, cursor);
    return true;
  }
};

// split_at() or split_at_unquoted(), one piece per call; the last piece is
// what is left when no delimiter follows.
template <char *(*Split)(char *, char) noexcept>
struct split_step {
  using value_type = std::string_view;
  char *rest;
  char delim;
  bool next(value_type &out) noexcept {
    if (rest == nullptr) return false;
    char *piece = rest;
    rest = Split(piece, delim);
    out = rest != nullptr ? std::string_view(piece, static_cast<std::size_t>(rest - 1 - piece))
                          : rest_view(piece);
    return true;
  }
};

struct form_pair_step {
  using value_type = form_pair;
  char *rest;
  bool next(value_type &out) noexcept {
    while (rest != nullptr) {
      char *name = rest;
      rest = split_at(name, '&');
      const std::size_t length =
          rest != nullptr ? static_cast<std::size_t>(rest - 1 - name) : std::strlen(name);
      if (length == 0) continue;  // nothing between two '&'
      char *value = split_at(name, '=');
      const std::size_t name_length =
          value != nullptr ? static_cast<std::size_t>(value - 1 - name) : length;
      out.name = decode(name, name_length);
      out.value = value != nullptr ? decode(value, length - name_length - 1)
                                   : std::string_view(name + length, 0);
      return true;
    }
    return false;
  }
};

// A single-pass range over the pieces that `Step` cuts, one per next().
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

    reference operator*() const noexcept { return range_->current_; }
    pointer operator->() const noexcept { return &range_->current_; }
    iterator &operator++() noexcept {
      range_->advance();
      return *this;
    }
    postfix operator++(int) noexcept {
      postfix before(range_->current_);
      range_->advance();
      return before;
    }

    friend bool operator==(const iterator &a, const iterator &b) noexcept {
      return a.at_end() == b.at_end() && (a.at_end() || a.range_ == b.range_);
    }
    friend bool operator!=(const iterator &a, const iterator &b) noexcept { return !(a == b); }

   private:
    friend class cut_range;
    explicit iterator(cut_range *range) noexcept : range_(range) {}
    bool at_end() const noexcept { return range_ == nullptr || range_->done_; }

    cut_range *range_ = nullptr;
  };

  explicit cut_range(Step step) noexcept : step_(step) {}

  // Cuts the first piece on the first call; later calls go on from where the
  // walk stands. Only a range that outlives the call has a begin(): the
  // iterator points into it.
  iterator begin() & noexcept {
    if (!started_) {
      started_ = true;
      advance();
    }
    return iterator(this);
  }
  iterator begin() && = delete;  // the range is a temporary: keep it in a variable
  iterator end() noexcept { return iterator(); }

 private:
  void advance() noexcept { done_ = !step_.next(current_); }

  Step step_;
  value_type current_{};
  bool started_ = false;
  bool done_ = false;
};

}  // namespace detail

using token_range = detail::cut_range<detail::token_step>;
using piece_range = detail::cut_range<detail::split_step<split_at>>;
using field_range = detail::cut_range<detail::split_step<split_at_unquoted>>;
using form_pair_range = detail::cut_range<detail::form_pair_step>;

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
  return token_range(detail::token_step{text, delim});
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
  return piece_range(detail::split_step<split_at>{text, delim});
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
  return field_range(detail::split_step<split_at_unquoted>{text, delim});
}
template <class Char>
field_range fields(const Char *text, char delim) = delete;

// form_pairs()
//
// Returns the `name=value` pairs of a form body or query string
// (application/x-www-form-urlencoded): `text` is cut at each '&', each piece
// at its first '=', and name and value are each decoded in place with
// form_decode(), '+' to a space and "%XX" to a byte. Cutting comes before
// decoding, so an encoded "%26" or "%3D" stays part of its name or value.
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
  return form_pair_range(detail::form_pair_step{text});
}
template <class Char>
form_pair_range form_pairs(const Char *text) = delete;

}  // namespace textscan

#endif  // C++17
#endif  // TEXTSCAN_TEXTSCAN_HPP_
