// The reference model: each routine as the plain byte-by-byte steps that
// define it, with no shortcut. Tests, fuzzers and benchmarks compare the
// library against it. It lives in its own translation unit so that it is
// called the way the library is.
#ifndef TEXTSCAN_REFERENCE_TEXTSCAN_MODEL_H_
#define TEXTSCAN_REFERENCE_TEXTSCAN_MODEL_H_

#include <cstdint>

namespace textscan_model {

char *next_token(char **cursor, char delim);
char *split_at(char *text, char delim);
char *split_at_unquoted(char *text, char delim);
int count_char(const char *text, char c);
char hex_pair_value(const char *pair);
void form_decode(char *text);

// The bulk routines, each as the walk of its single routine above.
int split_all(char *text, char delim, char **pieces, int max);
int split_all_unquoted(char *text, char delim, char **pieces, int max);
int next_tokens(char **cursor, char delim, char **tokens, int max);
// form_decode(), and the address of the NUL it wrote.
char *form_decode_end(char *text);
// The web's decoding: '%' decodes only before two hexadecimal digits.
char *form_decode_strict(char *text);

// The one answer of the library's internal scans that no routine above
// gives as it is: the first character of `text` that is `a`, `b` or the
// terminating NUL, the nearer of the places where split_at() would cut the
// text at `a` and at `b`.
const char *first_of(const char *text, char a, char b);

// The masks of the ranges' block scan (textscan_detail_block_stops() of
// textscan.hpp, which says what they hold): bit i for p[i], from `p` to
// the end of its aligned 64-byte block, or with 4 added to `kind` the 64
// bytes from `p` (with 8 added, the block's answer again, which the
// library reads from `p`). `kind` is 0 for the delimiters, 1 for those outside
// quoted sections (`quoted` true where `p` stands inside one), 2 for the
// delimiters and the spaces, 3 for the delimiters, the '=' (in `spaces`)
// and the '%' and '+' (in `escapes`).
struct BlockStops {
  std::uint64_t delims = 0, spaces = 0, nul = 0, escapes = 0;
  bool quoted = false;  // how the block ends
};
BlockStops block_stops(const char *p, char delim, int kind, bool quoted);

// The cuts of the ranges' window scan (textscan_detail_window_cuts() of
// textscan.hpp): bit i of `stops` for p[i], the delimiters of the 64 bytes
// from `p` up to the NUL (with `sections`, those outside quoted sections,
// `quoted` true where `p` stands inside one); `end` the bit of the NUL
// where they hold it, else all ones where they end inside a section.
struct WindowCuts {
  std::uint64_t stops = 0, end = 0;
};
WindowCuts window_cuts(const char *p, char delim, bool sections, bool quoted);

}  // namespace textscan_model

#endif  // TEXTSCAN_REFERENCE_TEXTSCAN_MODEL_H_
