// The scans the routines share. Each comes as a plain byte loop, which every
// platform can use, and where the compiler allows as vector scans over
// SSE2 (scan_sse2.cc), SSSE3 (scan_ssse3.cc), AVX2 (scan_avx2.cc) and NEON
// (scan_neon.cc), written once in scan_simd.h, decode_simd.h and
// decode_strict_simd.h.
//
// How a variant is chosen. The plain name of each scan (find_either(),
// count_to_end(), cut_unquoted(), decode_form()) is the one the routines
// call.
// - On x86 with glibc it is an ifunc: its resolver in scan.cc runs once,
//   while the library is loaded, reads the processor's features from the
//   compiler's runtime (__builtin_cpu_supports) and binds the name to the
//   AVX2 variant, to the SSSE3 one where the processor has no AVX2, or to
//   the SSE2 one where it has neither.
// - On x86 without ifuncs (Windows) the name is a plain function that asks
//   at each call, with one load and one test, whether the processor
//   description that the compiler's runtime filled in before the program
//   started holds AVX2 (or else SSSE3), and calls the AVX2, SSSE3 or SSE2
//   variant. The choice lives in that description, so the library keeps
//   no state of its own.
// - Elsewhere the name is a plain function that calls the variant every
//   processor of the build runs: SSE2 where the compiler targets it (every
//   x86-64 build, and 32-bit x86 builds, for which the build asks for it),
//   NEON on arm64, where every processor has it, and the byte loop
//   otherwise.
// TEXTSCAN_PORTABLE forces the byte loops. Every name is hidden: the shared
// library exports the six routines and nothing else, and its own calls go
// straight to the scans.
//
// The vector variants read whole vectors around the text, which the
// sanitizers that check every load would report (scan_simd.h says why the
// reads are safe). Such a function carries TEXTSCAN_UNCHECKED_READS, and so
// must every helper it calls: the compilers do not inline a function whose
// sanitizer attributes differ from its caller's, and a helper left out of
// line is both slow and checked (as cut_at() is, on purpose). So must every
// function it is always inlined into (the variants, such as
// find_either_avx2()): clang inlines an always-inline function regardless,
// and then checks its loads.
#ifndef TEXTSCAN_SCAN_H_
#define TEXTSCAN_SCAN_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if !defined(TEXTSCAN_PORTABLE) && defined(__SSE2__) && defined(__GNUC__)
#define TEXTSCAN_SSE2 1
#include <emmintrin.h>
#endif

#if !defined(TEXTSCAN_PORTABLE) && defined(__aarch64__) && defined(__ARM_NEON) && defined(__GNUC__)
#define TEXTSCAN_NEON 1
#include <arm_neon.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TEXTSCAN_UNCHECKED_READS __attribute__((no_sanitize("address", "thread", "memory")))
#endif
#endif
#if !defined(TEXTSCAN_UNCHECKED_READS) && defined(__SANITIZE_ADDRESS__)
#define TEXTSCAN_UNCHECKED_READS __attribute__((no_sanitize_address))
#endif
#if !defined(TEXTSCAN_UNCHECKED_READS) && defined(__SANITIZE_THREAD__)
#define TEXTSCAN_UNCHECKED_READS __attribute__((no_sanitize_thread))
#endif
#ifndef TEXTSCAN_UNCHECKED_READS
#define TEXTSCAN_UNCHECKED_READS
#endif

#if defined(__GNUC__)
#define TEXTSCAN_ALWAYS_INLINE __attribute__((always_inline))
#define TEXTSCAN_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define TEXTSCAN_ALWAYS_INLINE __forceinline
#define TEXTSCAN_NOINLINE __declspec(noinline)
#else
#define TEXTSCAN_ALWAYS_INLINE
#define TEXTSCAN_NOINLINE
#endif

// An ifunc's resolver runs while the program is being relocated, before
// ThreadSanitizer's or MemorySanitizer's runtime is ready for the calls
// their instrumentation adds to it; such builds take the variant that
// every processor of the build runs.
#if defined(__SANITIZE_THREAD__)
#define TEXTSCAN_NO_IFUNC 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TEXTSCAN_NO_IFUNC 1
#endif
#endif

// Whether each name is bound once, at load time, by an ifunc: where the
// build has vector scans and the platform ifuncs.
#if defined(TEXTSCAN_IFUNC) && !defined(TEXTSCAN_NO_IFUNC) && \
    (defined(TEXTSCAN_SSE2) || defined(TEXTSCAN_NEON))
#define TEXTSCAN_BINDS_AT_LOAD 1
#endif

namespace textscan_detail {

// Whether the program runs under valgrind, whose memcheck checks each
// byte that is read: there the resolvers bind the byte loops, which read
// exactly the text, where a vector scan reads whole blocks around it.
// Always false where the build had no <valgrind/valgrind.h>.
bool runs_under_valgrind() noexcept;

// The first character at or after `p` that is `a`, `b` or the terminating
// NUL.
const char *find_either(const char *p, char a, char b) noexcept;
const char *find_either_plain(const char *p, char a, char b) noexcept;

// The number of characters equal to `c`, which must not be '\0', from `p`
// to the terminating NUL, or INT_MAX when there are more: count_char()'s
// answer, so that it can hand the call on.
int count_to_end(const char *p, char c) noexcept;
int count_to_end_plain(const char *p, char c) noexcept;

// Cuts `text` at its first `delim` outside the double-quoted sections, as
// split_at_unquoted() does: a NUL over it, and the character behind it
// returned; or nullptr where the terminating NUL comes first (also where
// it ends a section that is never closed). `delim` must be neither '"'
// nor '\0'. The cut is the scan's own, so that split_at_unquoted() hands
// its call on to it.
char *cut_unquoted(char *text, char delim) noexcept;
char *cut_unquoted_plain(char *text, char delim) noexcept;

// Decodes the form-encoded text at `text` in place and ends it with its
// NUL, as form_decode() does, and returns the address of that NUL:
// form_decode() and form_decode_end() hand their call on to it. Every byte
// it writes is final: a decoded byte at its place. Up to the first '+' or
// '%' the text stays as it is: a scan that reads it is faster than a
// decoder that copies it onto itself, and a text with nothing to decode is
// not written at all.
char *decode_form(char *text) noexcept;
char *decode_form_plain(char *text) noexcept;

// The same by the web's rules, as form_decode_strict(): a '%' decodes only
// where two hexadecimal digits follow it, and stays as it is otherwise.
char *decode_form_strict(char *text) noexcept;
char *decode_form_strict_plain(char *text) noexcept;

// The byte loop of decode_form_plain(), from the character at `r` on,
// writing at `w`, which must not lie behind `r`: the vector variants finish
// with it where they cannot go on. Returns where the NUL goes.
char *decode_form_rest(const char *r, char *w) noexcept;
// The same for decode_form_strict_plain().
char *decode_form_strict_rest(const char *r, char *w) noexcept;

// The bulk cuts, each as a walk of its single routine would make them:
// cut_all() as split_all(), cut_all_unquoted() as split_all_unquoted() and
// cut_tokens() as next_tokens(). The routines check their arguments and
// hand their call on: `text` and `*cursor` are not null, `max` is at least
// 1 (2 for the splits), and the splits' `delim` is not '\0' (nor '"' for
// cut_all_unquoted()); cut_tokens() takes '\0' too, whose token is the
// rest of the text.
int cut_all(char *text, char delim, char **pieces, int max) noexcept;
int cut_all_plain(char *text, char delim, char **pieces, int max) noexcept;
int cut_all_unquoted(char *text, char delim, char **pieces, int max) noexcept;
int cut_all_unquoted_plain(char *text, char delim, char **pieces, int max) noexcept;
int cut_tokens(char **cursor, char delim, char **tokens, int max) noexcept;
int cut_tokens_plain(char **cursor, char delim, char **tokens, int max) noexcept;

#ifdef TEXTSCAN_SSE2
const char *find_either_sse2(const char *p, char a, char b) noexcept;
int count_to_end_sse2(const char *p, char c) noexcept;
char *cut_unquoted_sse2(char *text, char delim) noexcept;
char *decode_form_sse2(char *text) noexcept;
char *decode_form_strict_sse2(char *text) noexcept;
int cut_all_sse2(char *text, char delim, char **pieces, int max) noexcept;
int cut_all_unquoted_sse2(char *text, char delim, char **pieces, int max) noexcept;
int cut_tokens_sse2(char **cursor, char delim, char **tokens, int max) noexcept;
#endif
#ifdef TEXTSCAN_NEON
const char *find_either_neon(const char *p, char a, char b) noexcept;
int count_to_end_neon(const char *p, char c) noexcept;
char *cut_unquoted_neon(char *text, char delim) noexcept;
char *decode_form_neon(char *text) noexcept;
char *decode_form_strict_neon(char *text) noexcept;
int cut_all_neon(char *text, char delim, char **pieces, int max) noexcept;
int cut_all_unquoted_neon(char *text, char delim, char **pieces, int max) noexcept;
int cut_tokens_neon(char **cursor, char delim, char **tokens, int max) noexcept;
#endif
#ifdef TEXTSCAN_SSSE3
const char *find_either_ssse3(const char *p, char a, char b) noexcept;
int count_to_end_ssse3(const char *p, char c) noexcept;
char *cut_unquoted_ssse3(char *text, char delim) noexcept;
char *decode_form_ssse3(char *text) noexcept;
char *decode_form_strict_ssse3(char *text) noexcept;
int cut_all_ssse3(char *text, char delim, char **pieces, int max) noexcept;
int cut_all_unquoted_ssse3(char *text, char delim, char **pieces, int max) noexcept;
int cut_tokens_ssse3(char **cursor, char delim, char **tokens, int max) noexcept;
// Whether this processor runs the SSSE3 variants, asked as
// cpu_runs_avx2() asks; and the same from the description as it stands,
// as cpu_described_avx2() reads it.
bool cpu_runs_ssse3() noexcept;
static inline bool cpu_described_ssse3() noexcept { return __builtin_cpu_supports("ssse3"); }
#endif
#ifdef TEXTSCAN_AVX2
const char *find_either_avx2(const char *p, char a, char b) noexcept;
int count_to_end_avx2(const char *p, char c) noexcept;
char *cut_unquoted_avx2(char *text, char delim) noexcept;
char *decode_form_avx2(char *text) noexcept;
char *decode_form_strict_avx2(char *text) noexcept;
int cut_all_avx2(char *text, char delim, char **pieces, int max) noexcept;
int cut_all_unquoted_avx2(char *text, char delim, char **pieces, int max) noexcept;
int cut_tokens_avx2(char **cursor, char delim, char **tokens, int max) noexcept;
// Whether this processor runs the AVX2 variants: AVX2 and the other
// instructions scan_avx2.cc is built for. It has the compiler's runtime
// describe the processor first, as an ifunc resolver must, which runs
// before that runtime's constructor has done so.
bool cpu_runs_avx2() noexcept;

// The same answer from the description as it stands, which the runtime's
// constructor fills in before the program's own constructors run: one load
// and one test, for a choice at each call. Before that (as in an ifunc
// resolver) it says no, and the SSE2 variants run.
static inline bool cpu_described_avx2() noexcept {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") &&
         __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
}
#endif

// The byte that the characters `high` and `low` of an escape denote as
// hexadecimal digits: each counts, taken as a signed 8-bit value whatever
// the signedness of plain char, from '0' below 'A', and from 'A' on with
// lower case folded onto upper case ('A' counts 10); the value is taken
// modulo 256.
TEXTSCAN_UNCHECKED_READS static inline int hex_digit(char ch) noexcept {
  const int c = (static_cast<unsigned char>(ch) ^ 0x80) - 0x80;
  return c < 0x41 ? c - 0x30 : (c & 0xDF) - 0x37;
}

TEXTSCAN_UNCHECKED_READS static inline char pair_value(char high, char low) noexcept {
  // Conversion to unsigned is modular, so the mask gives the value mod 256
  // also when the sum is negative.
  const auto v = static_cast<unsigned>(16 * hex_digit(high) + hex_digit(low));
  return static_cast<char>(v & 0xFFu);
}

// Whether `ch` is a hexadecimal digit, '0'-'9', 'A'-'F' or 'a'-'f': what
// the strict decoder asks of the two characters behind a '%'.
TEXTSCAN_UNCHECKED_READS static inline bool is_hex_digit(char ch) noexcept {
  const auto c = static_cast<unsigned char>(ch);
  return static_cast<unsigned>(c - '0') < 10 || static_cast<unsigned>((c | 0x20) - 'a') < 6;
}

// A '+' becomes a space, every other character stays: arithmetic, so that
// the compiler makes no branch of it.
TEXTSCAN_UNCHECKED_READS static inline char plus_to_space(char ch) noexcept {
  const unsigned is_plus = ch == '+';
  return static_cast<char>(ch ^ static_cast<char>(is_plus * ('+' ^ ' ')));
}

// The first character at or after `p` that is `c` or the terminating NUL:
// one search, so the C library's scan does it where it has one. Where it
// has no strchrnul() but the build has a vector scan (Windows, whose C
// library searches a byte at a time), the vector scan does it.
static inline const char *find_or_end(const char *p, char c) noexcept {
#if defined(TEXTSCAN_HAVE_STRCHRNUL)
  return strchrnul(p, c);
#elif defined(TEXTSCAN_SSE2) || defined(TEXTSCAN_NEON)
  return find_either(p, c, c);
#else
  // strchr() finds the terminating NUL itself when `c` is '\0'.
  const char *found = std::strchr(p, c);
  return found != nullptr ? found : p + std::strlen(p);
#endif
}

// The cut of `text` at `found`, a delimiter or its terminating NUL: a NUL
// over the delimiter and the character behind it, or nullptr at the NUL.
// The one helper of the vector variants that the sanitizers still check
// (it has no TEXTSCAN_UNCHECKED_READS): it reads and writes one byte of
// the text, and the cut stays checked wherever it is made.
static inline char *cut_at(char *text, const char *found) noexcept {
  char *p = text + (found - text);
  if (*p == '\0') return nullptr;
  *p = '\0';
  return p + 1;
}

// A count as count_char() returns it: INT_MAX for one that does not fit.
static inline int saturated(std::size_t n) noexcept {
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// The smallest page of any system the vector scans run on (x86 and arm64):
// a load that stays within one such page stays within one page of any
// size that the system uses.
constexpr std::uintptr_t kPage = 4096;

// Whether the `width` bytes at `p` lie in the page of `p`.
TEXTSCAN_UNCHECKED_READS static inline bool fits_page(const char *p, std::size_t width) noexcept {
  return (reinterpret_cast<std::uintptr_t>(p) & (kPage - 1)) <= kPage - width;
}

// A look at the 16 characters at `p` with one load, for tokens that end
// soon: the first of them that is `c` or NUL, or nullptr when none is or
// when the 16 bytes reach into the next page, which the text may not
// touch. The bytes behind the NUL that the load reads decide nothing.
#ifdef TEXTSCAN_SSE2
// Internal linkage, as for everything that scan_avx2.cc sees inline: no
// copy built for AVX2 can stand in for another file's.
TEXTSCAN_UNCHECKED_READS static inline const char *find_or_end_near(const char *p,
                                                                    char c) noexcept {
  if (!fits_page(p, 16)) return nullptr;
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(c)),
                                   _mm_cmpeq_epi8(x, _mm_setzero_si128()));
  const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit));
  return bits != 0 ? p + static_cast<unsigned>(__builtin_ctz(bits)) : nullptr;
}
#elif defined(TEXTSCAN_NEON)
TEXTSCAN_UNCHECKED_READS static inline const char *find_or_end_near(const char *p,
                                                                    char c) noexcept {
  if (!fits_page(p, 16)) return nullptr;
  const uint8x16_t x = vld1q_u8(reinterpret_cast<const std::uint8_t *>(p));
  const uint8x16_t hit =
      vorrq_u8(vceqq_u8(x, vdupq_n_u8(static_cast<std::uint8_t>(c))), vceqzq_u8(x));
  // NEON has no byte mask: narrowing each 16-bit lane shifted by 4 leaves
  // four bits for each byte, in order.
  const std::uint64_t nibbles =
      vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(hit), 4)), 0);
  return nibbles != 0 ? p + static_cast<unsigned>(__builtin_ctzll(nibbles)) / 4 : nullptr;
}
#else
static inline const char *find_or_end_near(const char *, char) noexcept { return nullptr; }
#endif

// find_or_end() for a text that is often short: its first 16 characters
// are looked at here with one load, so that a short text takes no call.
// Where they do not answer, the C library's scan starts again at `p`,
// which measures faster than starting it behind them.
static inline const char *find_or_end_short(const char *p, char c) noexcept {
  const char *end = find_or_end_near(p, c);
  return end != nullptr ? end : find_or_end(p, c);
}

}  // namespace textscan_detail

#endif  // TEXTSCAN_SCAN_H_
