/*
 * textscan.h: in-place scanning of NUL-terminated text
 *
 * Routines that cut, count and decode a caller-owned, mutable,
 * NUL-terminated text where it lies: six that take one piece per call, and
 * bulk forms that cut a whole line in one call. They cut by writing '\0' into the text
 * and hand back pointers into the same storage. None of them allocates,
 * keeps state between calls, or writes past the text's terminating NUL; the
 * text never grows. Distinct buffers may be scanned from different threads
 * at once; one buffer must not be scanned by two threads at once.
 *
 * Example: the fields of a CSV line, in one call.
 *
 *   char line[] = "id,\"Smith, J\",42";
 *   char *field[8];
 *   int n = split_all_unquoted(line, ',', field, 8);
 *   // n == 3: "id", "\"Smith, J\"", "42"
 *
 * Example: walk the words of a line.
 *
 *   char line[] = "  ls -l  /tmp";
 *   char *cursor = line;
 *   char *word;
 *   while ((word = next_token(&cursor, ' ')) != NULL)
 *     puts(word);                        // "ls", "-l", "/tmp"
 *
 * Characters are compared byte by byte, so bytes 0x80 to 0xFF match like
 * any other. The header compiles as C99 and as C++; the routines have C
 * linkage. It includes <textscan/version.h>, which defines
 * TEXTSCAN_VERSION_MAJOR, _MINOR, _PATCH and TEXTSCAN_VERSION. C++ programs
 * also have ranges over these routines in <textscan/textscan.hpp>.
 */
#ifndef TEXTSCAN_TEXTSCAN_H_
#define TEXTSCAN_TEXTSCAN_H_

#include <textscan/version.h>

/*
 * TEXTSCAN_STATIC says that the program links the static library; the CMake
 * package and `pkg-config --static` define it. The routines then take the
 * visibility of the code they are linked into, as the program's own
 * functions do: a shared library built with -fvisibility=hidden that links
 * libtextscan.a exports none of them. Without it (the shared library) they
 * are the library's exported interface.
 */
#if defined(_WIN32) && defined(TEXTSCAN_BUILDING_DLL)
#define TEXTSCAN_API __declspec(dllexport)
#elif defined(__GNUC__) && !defined(TEXTSCAN_STATIC)
#define TEXTSCAN_API __attribute__((visibility("default")))
#else
#define TEXTSCAN_API
#endif

/*
 * TEXTSCAN_NONNULL((n, ...)) marks the parameters that must not be null, so
 * that the compiler warns (-Wnonnull) where a caller passes null for them.
 * The parameters that accept null carry no mark. The library is built
 * without the marks (TEXTSCAN_BUILDING_LIBRARY), so that the compiler keeps
 * every null check of the routines' own code.
 */
#if defined(__GNUC__) && !defined(TEXTSCAN_BUILDING_LIBRARY)
#define TEXTSCAN_NONNULL(positions) __attribute__((nonnull positions))
#else
#define TEXTSCAN_NONNULL(positions)
#endif

/* MSVC reports __cplusplus as 199711L unless given /Zc:__cplusplus. */
#if defined(__cplusplus) && \
    (__cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L))
#define TEXTSCAN_NOEXCEPT noexcept
#else
#define TEXTSCAN_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * next_token()
 *
 * Takes the next token from the text at `*cursor`. Skips the space
 * characters (0x20 only; a tab is part of a token) at the cursor, then cuts
 * the token at the first `delim` by overwriting that delimiter with '\0',
 * and leaves `*cursor` on the character after it. Returns the start of the
 * token.
 *
 * When no `delim` follows, the token runs to the end of the text, the text
 * is not modified, and `*cursor` rests on the terminating NUL, so the next
 * call returns NULL. Spaces in front of the delimiter belong to the token,
 * and each call consumes one delimiter: two delimiters in a row give an
 * empty token. With `delim` ' ' runs of spaces never give empty tokens; with
 * `delim` '\0' the token is the rest of the text.
 *
 * Returns NULL when there is no token: when `*cursor` is NULL (nothing
 * changes), or when only spaces are left (`*cursor` then rests on the
 * terminating NUL; it is not set to NULL). `cursor` itself must not be NULL
 * (the compiler warns where it sees a NULL there).
 *
 *   char buf[] = "20 ( $8 )";
 *   char *cursor = buf;
 *   char *tok = next_token(&cursor, '(');
 *   // buf:    "20 \0 $8 )"
 *   // tok:    "20 "      (buf + 0)
 *   // cursor: " $8 )"    (buf + 4)
 */
TEXTSCAN_API TEXTSCAN_NONNULL((1)) char *next_token(char **cursor,
                                                    char delim) TEXTSCAN_NOEXCEPT;

/*
 * split_at()
 *
 * Cuts `text` at its first `delim`: overwrites that delimiter with '\0' and
 * returns the address of the character after it. `text` then holds the head
 * and the result the remainder; the remainder is empty (a pointer to the
 * terminating NUL), not NULL, when the delimiter is the last character.
 * Spaces are neither skipped nor removed.
 *
 * Returns NULL, with `text` unchanged, when `text` holds no `delim`, when
 * `delim` is '\0', or when `text` is NULL.
 *
 *   char buf[] = "key=a=b";
 *   char *value = split_at(buf, '=');
 *   // buf:   "key\0a=b"  -> "key"
 *   // value: "a=b"        (buf + 4)
 */
TEXTSCAN_API char *split_at(char *text, char delim) TEXTSCAN_NOEXCEPT;

/*
 * split_at_unquoted()
 *
 * Like split_at(), but passes over every `delim` inside a double-quoted
 * section: a run that starts at a '"' and ends at the next '"'. There is no
 * escape inside a section, so `""` closes one section and opens the next.
 * The quotes stay in the text. The delimiter test comes first, so with
 * `delim` '"' the first quote is the cut point.
 *
 * Returns NULL, with `text` unchanged, when no `delim` stands outside the
 * quoted sections before the end of the text or before a quote that is
 * never closed, when `delim` is '\0', or when `text` is NULL.
 *
 *   char buf[] = "say \"a b\" now";
 *   char *rest = split_at_unquoted(buf, ' ');
 *   // buf:  "say\0\"a b\" now"  -> "say"
 *   // rest: "\"a b\" now"        (buf + 4)
 *   rest = split_at_unquoted(rest, ' ');
 *   // rest: "now"; the head is "\"a b\"", quotes kept
 */
TEXTSCAN_API char *split_at_unquoted(char *text, char delim) TEXTSCAN_NOEXCEPT;

/*
 * count_char()
 *
 * Returns the number of characters of `text` equal to `c`, up to the
 * terminating NUL, which is never counted (so counting '\0' gives 0).
 * Writes nothing. Returns 0 for a NULL `text`, and INT_MAX where the count
 * would not fit an int.
 *
 *   count_char("a,b,,c", ',')   // 3
 */
TEXTSCAN_API int count_char(const char *text, char c) TEXTSCAN_NOEXCEPT;

/*
 * hex_pair_value()
 *
 * Returns the byte that the two characters at `pair` denote as hexadecimal
 * digits: 16 * digit(pair[0]) + digit(pair[1]), modulo 256, as a `char`
 * (negative where `char` is signed and the byte is 0x80 or more). Reads exactly
 * two characters (no NUL is needed after them) and writes nothing; `pair`
 * must not be NULL (the compiler warns where it sees a NULL there).
 *
 * Nothing is validated, every pair gives a byte. Each character, taken as
 * a signed 8-bit value v whatever the signedness of `char`, counts as
 * v - 0x30 when v < 0x41 ('A'), and as (v & 0xDF) - 0x37 otherwise. So
 * '0'..'9', 'A'..'F' and 'a'..'f' have their usual values, and other
 * characters follow the same arithmetic: 'z' counts 35, '@' and 'G' 16,
 * bytes 0x80 to 0xFF are negative.
 *
 *   hex_pair_value("4a")                  // 'J' (0x4A), as "4A"
 *   hex_pair_value("zz")                  // 0x53
 *   (unsigned char)hex_pair_value("ff")   // 0xFF
 */
TEXTSCAN_API TEXTSCAN_NONNULL((1)) char hex_pair_value(const char *pair) TEXTSCAN_NOEXCEPT;

/*
 * form_decode()
 *
 * Decodes form-encoded (application/x-www-form-urlencoded) `text` in place,
 * front to back: each '+' becomes a space, and each '%' with the two
 * characters after it becomes the single byte hex_pair_value() gives for
 * them, whatever they are; every other character is kept. The decoded text
 * is written over the encoded one and ended with '\0'; bytes between that
 * NUL and the old terminating NUL keep their old values, and nothing beyond
 * the old NUL is touched.
 *
 * Each input character is looked at once: a '+' or '%' that decoding
 * produces starts nothing, and a '+' or '%' inside a pair counts as a digit.
 * "%00" decodes to a '\0' byte and decoding goes on behind it, so a reader
 * that stops at the first NUL sees the text end there. A '%' with fewer than
 * two characters before the end of the text is kept as it is, with what
 * follows it ("a%4" stays "a%4"). A NULL `text` is left alone.
 *
 *   char buf[] = "J%C3%BCrgen+M";
 *   form_decode(buf);
 *   // buf: "J\xC3\xBCrgen M"   ("Jürgen M" in UTF-8)
 */
TEXTSCAN_API void form_decode(char *text) TEXTSCAN_NOEXCEPT;

/*
 * form_decode_end()
 *
 * Decodes `text` exactly as form_decode() does and returns the address of
 * the decoded text's terminating NUL, so that its length is known also
 * where "%00" put a '\0' inside it. Returns NULL for a NULL `text`.
 *
 *   char buf[] = "a%00b+c";
 *   char *end = form_decode_end(buf);
 *   // buf: "a\0b c"; end == buf + 5, the length 5
 */
TEXTSCAN_API char *form_decode_end(char *text) TEXTSCAN_NOEXCEPT;

/*
 * form_decode_strict()
 *
 * Decodes `text` in place as web browsers do (the WHATWG
 * application/x-www-form-urlencoded byte decoding): each '+' becomes a
 * space, a '%' followed by two hexadecimal digits ('0'-'9', 'A'-'F',
 * 'a'-'f') becomes the byte they denote, and every other character stays
 * as it is, a '%' without two such digits behind it included. Returns the
 * address of the decoded text's terminating NUL, as form_decode_end()
 * does, or NULL for a NULL `text`. Bytes between that NUL and the old
 * terminating NUL keep their old values; nothing beyond the old NUL is
 * touched.
 *
 *   char buf[] = "%zz+%%41%+";
 *   form_decode_strict(buf);
 *   // buf: "%zz %A% "
 */
TEXTSCAN_API char *form_decode_strict(char *text) TEXTSCAN_NOEXCEPT;

/*
 * split_all()
 *
 * Cuts `text` as repeated split_at() calls would, in one call: `pieces[0]`
 * is `text`, and each further piece starts behind a delimiter over which
 * '\0' was written. Stores at most `max` pieces; where `max` is reached,
 * the last piece holds the rest of the text, uncut. Returns the number of
 * pieces stored: 0 for a NULL `text` or a `max` of 0 or less, otherwise at
 * least 1 (an empty text is one empty piece). With `delim` '\0' the one
 * piece is the whole text. `pieces` must not be NULL (the compiler warns
 * where it sees a NULL there).
 *
 *   char buf[] = "a,,b c,";
 *   char *piece[8];
 *   int n = split_all(buf, ',', piece, 8);
 *   // n == 4: "a", "", "b c", ""   buf: "a\0\0b c\0"
 *
 *   char more[] = "a,b,c";
 *   n = split_all(more, ',', piece, 2);
 *   // n == 2: "a", "b,c"   more: "a\0b,c"
 */
TEXTSCAN_API TEXTSCAN_NONNULL((3)) int split_all(char *text, char delim, char **pieces,
                                                 int max) TEXTSCAN_NOEXCEPT;

/*
 * split_all_unquoted()
 *
 * split_all() by the rules of split_at_unquoted(): a `delim` inside a
 * double-quoted section does not cut, the quotes stay in the pieces, and
 * from a quote that is never closed on nothing is cut, so the last piece
 * holds the rest of the text.
 *
 *   char buf[] = "x,\"a,b\",\"c,d";
 *   char *field[8];
 *   int n = split_all_unquoted(buf, ',', field, 8);
 *   // n == 3: "x", "\"a,b\"", "\"c,d"
 */
TEXTSCAN_API TEXTSCAN_NONNULL((3)) int split_all_unquoted(char *text, char delim,
                                                        char **pieces, int max) TEXTSCAN_NOEXCEPT;

/*
 * next_tokens()
 *
 * Up to `max` calls' worth of next_token(cursor, delim) in one call: stores
 * the tokens those calls return in `tokens`, makes the same cuts and leaves
 * `*cursor` where those calls leave it. The walk stops after `max` tokens
 * or at the call that finds none (which, as next_token() does, leaves
 * `*cursor` on the terminating NUL behind any trailing spaces). Returns the
 * number of tokens stored: 0 for a NULL `*cursor` or a `max` of 0 or less,
 * with nothing changed. `cursor` itself and `tokens` must not be NULL (the
 * compiler warns where it sees a NULL there).
 *
 *   char buf[] = "  ls -l  /tmp ";
 *   char *cursor = buf;
 *   char *word[4];
 *   int n = next_tokens(&cursor, ' ', word, 4);
 *   // n == 3: "ls", "-l", "/tmp"; cursor on the terminating NUL
 */
TEXTSCAN_API TEXTSCAN_NONNULL((1, 3)) int next_tokens(char **cursor, char delim, char **tokens,
                                                      int max) TEXTSCAN_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TEXTSCAN_TEXTSCAN_H_ */
