// The scans the routines share: find the first of one or two characters or
// the end of the text, and count a character up to the end. Each comes as a
// plain byte loop, which every platform can use, and where the compiler
// allows as aligned vector scans (scan_sse2.cc, scan_avx2.cc), chosen when
// the library is built or, for AVX2, by the compiler's function
// multiversioning when it is loaded. Nothing here keeps state of its own.
#ifndef TEXTSCAN_SCAN_H_
#define TEXTSCAN_SCAN_H_

#include <cstddef>
#include <cstring>

// TEXTSCAN_PORTABLE (a build option) keeps the library on the byte loops
// and the standard C library, as on a platform without SSE2.
#if !defined(TEXTSCAN_PORTABLE) && defined(__SSE2__) && defined(__GNUC__)
#define TEXTSCAN_SSE2 1
#endif

#if defined(__GNUC__)
#define TEXTSCAN_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define TEXTSCAN_NOINLINE __declspec(noinline)
#else
#define TEXTSCAN_NOINLINE
#endif

namespace textscan_detail {

// How many characters the routines look at one by one before they hand the
// rest of a text to a vector scan. Short tokens end within them, and for
// those a byte loop costs less than setting up the vector scan.
constexpr std::size_t kPlainRun = 16;

// The first character at or after `p` that is `a`, `b` or the terminating
// NUL. Every variant gives the same result; find_either() is the fastest one
// this machine runs.
const char *find_either(const char *p, char a, char b) noexcept;
const char *find_either_plain(const char *p, char a, char b) noexcept;
#ifdef TEXTSCAN_SSE2
const char *find_either_sse2(const char *p, char a, char b) noexcept;
#endif
#ifdef TEXTSCAN_AVX2
const char *find_either_avx2(const char *p, char a, char b) noexcept;
#endif

// The number of characters equal to `c`, which must not be '\0', from `p`
// to the terminating NUL.
std::size_t count_to_end(const char *p, char c) noexcept;
std::size_t count_to_end_plain(const char *p, char c) noexcept;
#ifdef TEXTSCAN_SSE2
std::size_t count_to_end_sse2(const char *p, char c) noexcept;
#endif
#ifdef TEXTSCAN_AVX2
std::size_t count_to_end_avx2(const char *p, char c) noexcept;
#endif

// The first character at or after `p` that is `c` or the terminating NUL:
// one search, so the C library's scan does it.
inline const char *find_or_end(const char *p, char c) noexcept {
#ifdef TEXTSCAN_HAVE_STRCHRNUL
  return strchrnul(p, c);
#else
  // strchr() finds the terminating NUL itself when `c` is '\0'.
  const char *found = std::strchr(p, c);
  return found != nullptr ? found : p + std::strlen(p);
#endif
}

// As find_either(), looking at the first kPlainRun characters one by one.
inline char *find_either_short(char *p, char a, char b) noexcept {
  for (std::size_t i = 0; i < kPlainRun; ++i, ++p) {
    if (*p == '\0' || *p == a || *p == b) return p;
  }
  return const_cast<char *>(find_either(p, a, b));
}

}  // namespace textscan_detail

#endif  // TEXTSCAN_SCAN_H_
