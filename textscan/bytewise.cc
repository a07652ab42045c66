// The byte loops of the scans, which define what each scan answers: the
// variants in x86/ and arm/ give exactly their answers, and run them
// under valgrind.
#include <cstddef>
#include <cstdint>

#include "escapes.h"
#include "scan.h"

namespace textscan_detail {

const char *find_either_bytewise(const char *p, char a, char b) noexcept {
  while (*p != '\0' && *p != a && *p != b) ++p;
  return p;
}

int count_to_end_bytewise(const char *p, char c) noexcept {
  std::size_t n = 0;
  for (; *p != '\0'; ++p) {
    if (*p == c) ++n;
  }
  return saturated(n);
}

char *cut_unquoted_bytewise(char *text, char delim) noexcept {
  for (char *p = text;; ++p) {
    if (*p == '\0' || *p == delim) return cut_at(text, p);
    if (*p == '"') {
      ++p;
      while (*p != '\0' && *p != '"') ++p;
      if (*p == '\0') return nullptr;
    }
  }
}

char *decode_rest_bytewise(const char *r, char *w) noexcept {
  // Only the branch on '%' depends on the data: a '+' becomes a space by
  // arithmetic, which matters where no branch on escapes can be predicted.
  for (;;) {
    const char ch = *r;
    if (ch == '%') {
      if (r[1] == '\0' || r[2] == '\0') {
        // A truncated escape at the end of the text stays as it is.
        while (*r != '\0') *w++ = *r++;
        return w;
      }
      *w++ = pair_value(r[1], r[2]);
      r += 3;
    } else if (ch == '\0') {
      return w;
    } else {
      *w++ = plus_to_space(ch);
      ++r;
    }
  }
}

char *decode_in_place_bytewise(char *text) noexcept {
  char *first = text + (find_either_bytewise(text, '+', '%') - text);
  if (*first == '\0') return first;
  char *end = decode_rest_bytewise(first, first);
  *end = '\0';
  return end;
}

char *decode_rest_strict_bytewise(const char *r, char *w) noexcept {
  // The digits are tested in order, so that no character behind the NUL
  // is read: a NUL is no digit.
  for (;;) {
    const char ch = *r;
    if (ch == '%' && is_hex_digit(r[1]) && is_hex_digit(r[2])) {
      *w++ = pair_value(r[1], r[2]);
      r += 3;
    } else if (ch == '\0') {
      return w;
    } else {
      *w++ = plus_to_space(ch);
      ++r;
    }
  }
}

char *decode_in_place_strict_bytewise(char *text) noexcept {
  char *first = text + (find_either_bytewise(text, '+', '%') - text);
  if (*first == '\0') return first;
  char *end = decode_rest_strict_bytewise(first, first);
  *end = '\0';
  return end;
}

int cut_all_bytewise(char *text, char delim, char **pieces, int max) noexcept {
  int n = 0;
  pieces[n++] = text;
  for (char *p = text; n < max && *p != '\0'; ++p) {
    if (*p == delim) {
      *p = '\0';
      pieces[n++] = p + 1;
    }
  }
  return n;
}

int cut_all_unquoted_bytewise(char *text, char delim, char **pieces, int max) noexcept {
  int n = 0;
  pieces[n++] = text;
  for (char *p = text; n < max && *p != '\0'; ++p) {
    if (*p == delim) {
      *p = '\0';
      pieces[n++] = p + 1;
    } else if (*p == '"') {
      // A section that is never closed holds the rest of the text.
      ++p;
      while (*p != '\0' && *p != '"') ++p;
      if (*p == '\0') break;
    }
  }
  return n;
}

int cut_tokens_bytewise(char **cursor, char delim, char **tokens, int max) noexcept {
  char *p = *cursor;
  int n = 0;
  while (n < max) {
    while (*p == ' ') ++p;
    if (*p == '\0') break;  // the call that finds no token
    tokens[n++] = p;
    while (*p != '\0' && *p != delim) ++p;
    if (*p != '\0') *p++ = '\0';
  }
  *cursor = p;
  return n;
}

textscan_detail_block block_stops_bytewise(const char *p, char delim, int flags,
                                           std::uint64_t quoted) noexcept {
  textscan_detail_block m{0, 0, 0, 0};
  const int kind = flags & ~(textscan_detail_ahead | textscan_detail_from_p);
  const bool by_quotes = kind == textscan_detail_quoted && delim != '"';
  bool inside = by_quotes && quoted != 0;
  // The bytes from `p` to the end of its aligned block, or the 64 from
  // `p`, or to the NUL.
  const unsigned n = (flags & textscan_detail_ahead) != 0
                         ? 64
                         : 64 - static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) % 64);
  // How the aligned block that holds `p` ends, or the text in it.
  const unsigned in_block = 64 - static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) % 64);
  bool block_ends_inside = inside;
  for (unsigned i = 0; i < n; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] == '\0') {
      m.nul = bit;
      break;
    }
    if (p[i] == delim) {
      if (!inside) m.delims |= bit;
    } else if (by_quotes && p[i] == '"') {
      inside = !inside;
    }
    if (i < in_block) block_ends_inside = inside;
    if (kind == textscan_detail_spaced && p[i] == ' ') m.spaces |= bit;
    if (kind == textscan_detail_paired && p[i] == '=') m.spaces |= bit;
    if (kind == textscan_detail_paired && (p[i] == '%' || p[i] == '+')) m.quoted |= bit;
  }
  if (block_ends_inside) m.quoted = ~std::uint64_t{0};
  return m;
}

textscan_detail_cuts window_cuts_bytewise(const char *p, char delim, int kind,
                                          std::uint64_t quoted) noexcept {
  const bool by_quotes = kind == textscan_detail_quoted && delim != '"';
  bool inside = by_quotes && quoted != 0;
  std::uint64_t stops = 0;
  for (unsigned i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] == '\0') return {stops, bit};
    if (p[i] == delim) {
      if (!inside) stops |= bit;
    } else if (by_quotes && p[i] == '"') {
      inside = !inside;
    }
  }
  return {stops, inside ? ~std::uint64_t{0} : 0};
}

}  // namespace textscan_detail
