#include "textscan_model.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>

namespace textscan_model {

char *next_token(char **cursor, char delim) {
  if (*cursor == nullptr) return nullptr;
  while (**cursor == ' ') ++*cursor;
  if (**cursor == '\0') return nullptr;
  char *token = *cursor;
  while (**cursor != '\0' && **cursor != delim) ++*cursor;
  // At the NUL the cursor stays put, so the next call returns null. "a," therefore gives one
  // token, with no empty one after the comma.
  if (**cursor != '\0') {  // stopped on the delimiter
    **cursor = '\0';
    ++*cursor;
  }
  return token;
}

char *split_at(char *text, char delim) {
  if (text == nullptr) return nullptr;
  for (char *p = text;; ++p) {
    // Testing for the NUL before the delimiter means a '\0' delimiter never cuts and the scan
    // cannot pass the end.
    if (*p == '\0') return nullptr;
    if (*p == delim) {
      *p = '\0';
      return p + 1;
    }
  }
}

char *split_at_unquoted(char *text, char delim) {
  if (text == nullptr) return nullptr;
  for (char *p = text;; ++p) {
    if (*p == '\0') return nullptr;
    // The delimiter is tested before the quote, so '"' as delimiter cuts and opens no section.
    if (*p == delim) {
      *p = '\0';
      return p + 1;
    }
    if (*p == '"') {
      ++p;
      while (*p != '\0' && *p != '"') ++p;
      if (*p == '\0') return nullptr;
    }
  }
}

int count_char(const char *text, char c) {
  if (text == nullptr) return 0;
  int n = 0;
  for (; *text != '\0'; ++text) {
    if (*text == c && n < INT_MAX) ++n;
  }
  return n;
}

char hex_pair_value(const char *pair) {
  int digit[2];
  for (int i = 0; i < 2; ++i) {
    // The character as a signed 8-bit value, whatever plain char is.
    int c = static_cast<unsigned char>(pair[i]) ^ 0x80;
    c -= 0x80;
    // Nothing is validated: "zz" gives digits of 35, and 16 * 35 + 35 = 595 wraps to 83.
    digit[i] = c < 65 ? c - 48 : (c & 0xDF) - 55;
  }
  int v = (16 * digit[0] + digit[1]) % 256;
  // The remainder keeps its sign: "+1" gives 16 * -5 + 1 = -79, which becomes 177.
  if (v < 0) v += 256;
  return static_cast<char>(v);
}

char *form_decode_end(char *text) {
  if (text == nullptr) return nullptr;
  char *r = text;
  char *w = text;
  while (*r != '\0') {
    if (*r == '+') {
      *w = ' ';
    } else if (*r == '%') {
      // Testing r[1] first keeps r[2] from being read beyond the NUL. A '+' in this tail stays a
      // '+'.
      if (r[1] == '\0' || r[2] == '\0') {
        // Fewer than two characters before the end: copy the rest as it is.
        while (*r != '\0') *w++ = *r++;
        break;
      }
      *w = hex_pair_value(r + 1);
      r += 2;
    } else {
      *w = *r;
    }
    ++r;
    ++w;
  }
  *w = '\0';
  // A decoded "%00" also leaves a NUL, so the end cannot be found by searching for the first one.
  return w;
}

void form_decode(char *text) { form_decode_end(text); }

namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Valid only for characters that is_hex() accepts; setting bit 0x20 folds 'A' to 'a', giving 10.
int digit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The walk of a split routine, as a caller would write it.
int split_walk(char *(*split)(char *, char), char *text, char delim, char **pieces, int max) {
  if (text == nullptr || max <= 0) return 0;
  int n = 0;
  pieces[n++] = text;
  // Stopping at max before another cut leaves the last piece whole: "a,b,c" with max 2 gives "a"
  // and "b,c".
  while (n < max) {
    char *rest = split(pieces[n - 1], delim);
    if (rest == nullptr) break;
    pieces[n++] = rest;
  }
  return n;
}

}  // namespace

char *form_decode_strict(char *text) {
  if (text == nullptr) return nullptr;
  char *r = text;
  char *w = text;
  while (*r != '\0') {
    if (*r == '+') {
      *w = ' ';
    } else if (*r == '%' && is_hex(r[1]) && is_hex(r[2])) {
      *w = static_cast<char>(16 * digit(r[1]) + digit(r[2]));
      r += 2;
    } else {
      *w = *r;
    }
    ++r;
    ++w;
  }
  *w = '\0';
  return w;
}

int split_all(char *text, char delim, char **pieces, int max) {
  return split_walk(split_at, text, delim, pieces, max);
}

int split_all_unquoted(char *text, char delim, char **pieces, int max) {
  return split_walk(split_at_unquoted, text, delim, pieces, max);
}

int next_tokens(char **cursor, char delim, char **tokens, int max) {
  if (*cursor == nullptr || max <= 0) return 0;
  int n = 0;
  while (n < max) {
    char *token = next_token(cursor, delim);
    if (token == nullptr) break;
    tokens[n++] = token;
  }
  return n;
}

namespace {

// Where split_at() cuts a copy of `text` at `c`: the offset of the first
// `c`, or the text's length where there is none (always, for '\0').
std::size_t cut_offset(const char *text, char c) {
  // split_at() writes a NUL at the cut, so it works on a copy and the const text stays unchanged.
  std::string copy(text);
  const char *rest = split_at(&copy[0], c);
  return rest == nullptr ? copy.size() : static_cast<std::size_t>(rest - 1 - copy.data());
}

}  // namespace

const char *first_of(const char *text, char a, char b) {
  return text + std::min(cut_offset(text, a), cut_offset(text, b));
}

BlockStops block_stops(const char *p, char delim, int kind, bool quoted) {
  BlockStops out;
  const std::size_t left =
      kind >= 4 && kind < 8 ? 64 : 64 - reinterpret_cast<std::uintptr_t>(p) % 64;
  kind %= 4;
  std::size_t end = 0;  // the NUL's place, or the block's end
  while (end < left && p[end] != '\0') ++end;
  if (end < left) out.nul = std::uint64_t{1} << end;
  // With '"' as the delimiter each quote cuts, as split_at_unquoted() does,
  // and no section opens.
  const bool sections = kind == 1 && delim != '"';
  out.quoted = sections && quoted;
  // How the aligned block that holds `p` ends (or the text in it), which
  // the 64 bytes from `p` tell too.
  const std::size_t in_block = 64 - reinterpret_cast<std::uintptr_t>(p) % 64;
  bool block_ends_quoted = out.quoted;
  for (std::size_t i = 0; i < end; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (kind == 2 && p[i] == ' ') out.spaces |= bit;
    if (kind == 3 && p[i] == '=') out.spaces |= bit;
    if (kind == 3 && (p[i] == '%' || p[i] == '+')) out.escapes |= bit;
    if (sections && p[i] == '"') {
      out.quoted = !out.quoted;
    } else if (p[i] == delim && !out.quoted) {
      out.delims |= bit;
    }
    if (i < in_block) block_ends_quoted = out.quoted;
  }
  out.quoted = block_ends_quoted;
  return out;
}

WindowCuts window_cuts(const char *p, char delim, bool sections, bool quoted) {
  WindowCuts out;
  // With '"' as the delimiter each quote cuts, and no section opens.
  sections = sections && delim != '"';
  bool inside = sections && quoted;
  for (std::size_t i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] == '\0') {
      out.end = bit;
      return out;
    }
    if (sections && p[i] == '"') {
      inside = !inside;
    } else if (p[i] == delim && !inside) {
      out.stops |= bit;
    }
  }
  out.end = inside ? ~std::uint64_t{0} : 0;
  return out;
}

}  // namespace textscan_model
