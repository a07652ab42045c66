// The byte loops, and the choice among the variants of each scan.
#include "scan.h"

namespace textscan_detail {

const char *find_either_plain(const char *p, char a, char b) noexcept {
  while (*p != '\0' && *p != a && *p != b) ++p;
  return p;
}

std::size_t count_to_end_plain(const char *p, char c) noexcept {
  std::size_t n = 0;
  for (; *p != '\0'; ++p) {
    if (*p == c) ++n;
  }
  return n;
}

// The variant every machine of this build runs: SSE2 where the compiler
// targets it, else the byte loop.
#ifdef TEXTSCAN_SSE2
#define TEXTSCAN_BASE(name) name##_sse2
#else
#define TEXTSCAN_BASE(name) name##_plain
#endif

// An ifunc's resolver runs while the program is being relocated, before
// ThreadSanitizer's or MemorySanitizer's runtime is ready for the calls
// their instrumentation adds to it; such builds take the default variant.
#if defined(__SANITIZE_THREAD__)
#define TEXTSCAN_NO_IFUNC 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TEXTSCAN_NO_IFUNC 1
#endif
#endif

#if defined(TEXTSCAN_AVX2) && !defined(TEXTSCAN_NO_IFUNC)
// The compiler's function multiversioning picks the AVX2 version on a
// processor that has AVX2, once, when the program is loaded (an ifunc). The
// versions are called from this file only: the choice is made where the
// call is compiled, and a call from another file would reach the default.
__attribute__((target("default"))) const char *best_find_either(const char *p, char a, char b) {
  return TEXTSCAN_BASE(find_either)(p, a, b);
}
__attribute__((target("avx2"))) const char *best_find_either(const char *p, char a, char b) {
  return find_either_avx2(p, a, b);
}
__attribute__((target("default"))) std::size_t best_count_to_end(const char *p, char c) {
  return TEXTSCAN_BASE(count_to_end)(p, c);
}
__attribute__((target("avx2"))) std::size_t best_count_to_end(const char *p, char c) {
  return count_to_end_avx2(p, c);
}
#else
#define best_find_either TEXTSCAN_BASE(find_either)
#define best_count_to_end TEXTSCAN_BASE(count_to_end)
#endif

const char *find_either(const char *p, char a, char b) noexcept {
  return best_find_either(p, a, b);
}

std::size_t count_to_end(const char *p, char c) noexcept { return best_count_to_end(p, c); }

}  // namespace textscan_detail
