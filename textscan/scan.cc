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

#ifdef TEXTSCAN_AVX2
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
