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

const char *find_unquoted_plain(const char *p, char delim) noexcept {
  for (;; ++p) {
    if (*p == '\0' || *p == delim) return p;
    if (*p == '"') {
      ++p;
      while (*p != '\0' && *p != '"') ++p;
      if (*p == '\0') return p;
    }
  }
}

#ifdef TEXTSCAN_AVX2
// Called from the resolvers below, before AddressSanitizer has mapped the
// shadow memory its checks would read: unchecked, as the vector scans are.
TEXTSCAN_UNCHECKED_READS bool cpu_runs_avx2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") &&
         __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
}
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

// The variants of the scans, by instruction set: constants, so that a
// call through them is a direct call and no table of pointers is stored.
struct PlainScans {
  static constexpr auto find_either = find_either_plain;
  static constexpr auto count_to_end = count_to_end_plain;
  static constexpr auto find_unquoted = find_unquoted_plain;
};
#ifdef TEXTSCAN_SSE2
struct Sse2Scans {
  static constexpr auto find_either = find_either_sse2;
  static constexpr auto count_to_end = count_to_end_sse2;
  static constexpr auto find_unquoted = find_unquoted_sse2;
};
#endif
#ifdef TEXTSCAN_AVX2
struct Avx2Scans {
  static constexpr auto find_either = find_either_avx2;
  static constexpr auto count_to_end = count_to_end_avx2;
  static constexpr auto find_unquoted = find_unquoted_avx2;
};
#endif

// The variants that every processor this build targets runs.
#ifdef TEXTSCAN_SSE2
using EveryCpuScans = Sse2Scans;
#else
using EveryCpuScans = PlainScans;
#endif

#if defined(TEXTSCAN_AVX2) && !defined(TEXTSCAN_NO_IFUNC)
// The resolvers, which the ifunc attributes name by their symbols, hence
// C linkage.
extern "C" {
TEXTSCAN_UNCHECKED_READS static auto textscan_resolve_find_either() {
  return cpu_runs_avx2() ? Avx2Scans::find_either : EveryCpuScans::find_either;
}
TEXTSCAN_UNCHECKED_READS static auto textscan_resolve_count_to_end() {
  return cpu_runs_avx2() ? Avx2Scans::count_to_end : EveryCpuScans::count_to_end;
}
TEXTSCAN_UNCHECKED_READS static auto textscan_resolve_find_unquoted() {
  return cpu_runs_avx2() ? Avx2Scans::find_unquoted : EveryCpuScans::find_unquoted;
}
}

const char *find_either(const char *p, char a, char b) noexcept
    __attribute__((ifunc("textscan_resolve_find_either")));
std::size_t count_to_end(const char *p, char c) noexcept
    __attribute__((ifunc("textscan_resolve_count_to_end")));
const char *find_unquoted(const char *p, char delim) noexcept
    __attribute__((ifunc("textscan_resolve_find_unquoted")));

#else

const char *find_either(const char *p, char a, char b) noexcept {
  return EveryCpuScans::find_either(p, a, b);
}
std::size_t count_to_end(const char *p, char c) noexcept { return EveryCpuScans::count_to_end(p, c); }
const char *find_unquoted(const char *p, char delim) noexcept {
  return EveryCpuScans::find_unquoted(p, delim);
}

#endif

}  // namespace textscan_detail
