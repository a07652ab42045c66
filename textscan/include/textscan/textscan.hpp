// textscan.hpp: the routines of textscan.h as C++ ranges
//
// Five functions that walk a caller-owned, mutable, NUL-terminated text and
// hand out its pieces one at a time, cutting the text as they go, the way a
// loop over next_token(), split_at(), split_at_unquoted() and form_decode()
// (or form_decode_strict()) would. Each piece is a std::string_view into the text whose data() is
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
// The ranges cut with the bulk routines (split_all(), split_all_unquoted(),
// next_tokens()), a few pieces ahead per call, and put back at once what
// they cut ahead: whenever a piece is handed out, the text is cut up to it,
// as the loop of single calls leaves it, and is as it was behind it, also
// where the walk stops there. What a range has looked at ahead it does not
// look at again, so the text behind the piece handed out must not change
// while the walk goes on, other than through the range (the pieces handed
// out may be changed at will, their NULs included).
//
// With C++17 the ranges work with range-for and with their iterators, which
// are input iterators with end() of the same type. With C++20 each range is
// a std::ranges::input_range. The header needs C++17.
#ifndef TEXTSCAN_TEXTSCAN_HPP_
#define TEXTSCAN_TEXTSCAN_HPP_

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

  // The next piece, its delimiter cut again: `cut` is where, or null for
  // the last piece of the text.
  bool next(char delim, char *&piece, char *&cut) noexcept {
    if (at_ == ready_ && !fill(delim)) return false;
    piece = found_[at_++];
    cut = nullptr;
    if (at_ < stored_) {
      cut = found_[at_] - 1;
      *cut = '\0';
    }
    return true;
  }

 private:
  bool fill(char delim) noexcept {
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
    at_ = 0;
    return ready_ != 0;
  }

  char *rest_;      // where the next call starts; null once the text is cut
  int at_ = 0;      // the next piece of the window to hand out
  int ready_ = 0;   // the pieces of the window to hand out
  int stored_ = 0;  // the pieces the call stored
  char *found_[kLookAhead + 1] = {};
};

template <int (*SplitAll)(char *, char, char **, int) noexcept>
class split_step {
 public:
  using value_type = std::string_view;

  split_step(char *text, char delim) noexcept : window_(text), delim_(delim) {}

  bool next(value_type &out) noexcept {
    char *piece;
    char *cut;
    if (!window_.next(delim_, piece, cut)) return false;
    out = cut != nullptr ? span(piece, cut) : rest_view(piece);
    return true;
  }

 private:
  piece_window<SplitAll> window_;
  char delim_;
};

// next_tokens(), a window of tokens per call. A token that next_token() cut
// ends at the NUL it wrote over the delimiter, which is where the walk
// stands behind it, or in front of the spaces that the walk skipped behind
// it to the next token or to the end of the text; a token that it did not
// cut runs up to the terminating NUL, which the cursor rests on, and is
// neither empty nor begins with a space. So stepping back over spaces from
// where the walk stands behind a token reaches the NUL of a cut, or a
// character of a token that was not cut.
class token_step {
 public:
  using value_type = std::string_view;

  token_step(char *text, char delim) noexcept : cursor_(text), delim_(delim) {}

  bool next(value_type &out) noexcept {
    if (at_ == ready_ && !fill()) return false;
    char *end = end_[at_];
    if (*end != '\0') *end = '\0';  // a cut put back
    out = span(start_[at_++], end);
    return true;
  }

 private:
  bool fill() noexcept {
    if (!more_) return false;
    ready_ = next_tokens(&cursor_, delim_, start_, kLookAhead);
    more_ = ready_ == kLookAhead;
    for (int i = 0; i < ready_; ++i) {
      char *behind = i + 1 < ready_ ? start_[i + 1] : cursor_;
      char *at = behind - 1;
      while (*at == ' ') --at;
      if (*at == '\0') {
        end_[i] = at;
        if (i != 0) *at = delim_;
      } else {
        end_[i] = behind;
      }
    }
    at_ = 0;
    return ready_ != 0;
  }

  char *cursor_;
  char delim_;
  bool more_ = true;  // whether the last call stored as many tokens as it could
  int at_ = 0;
  int ready_ = 0;
  char *start_[kLookAhead] = {};
  char *end_[kLookAhead] = {};
};

// The pieces between the '&' as split_step cuts them, each at its first '='
// and decoded by `Decode`, which returns the decoded text's end. An empty
// piece gives no pair.
template <char *(*Decode)(char *) noexcept>
class form_pair_step {
 public:
  using value_type = form_pair;

  explicit form_pair_step(char *text) noexcept : window_(text) {}

  bool next(value_type &out) noexcept {
    char *name;
    char *end;
    while (window_.next('&', name, end)) {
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

  cut_range(char *text, char delim) noexcept : step_(text, delim) {}
  explicit cut_range(char *text) noexcept : step_(text) {}

  // Cuts the first piece on the first call; later calls go on from where the
  // walk stands.
  iterator begin() noexcept {
    if (!started_) {
      started_ = true;
      advance();
    }
    return iterator(this);
  }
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

}  // namespace textscan

#endif  // TEXTSCAN_TEXTSCAN_HPP_
