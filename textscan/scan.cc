// The byte loops, and the choice among the variants of each scan.
#include "scan.h"

namespace textscan_detail {

const char *find_either_plain(const char *p, char a, char b) noexcept {
  while (*p != '\0' && *p != a && *p != b) ++p;
  return p;
}

int count_to_end_plain(const char *p, char c) noexcept {
  std::size_t n = 0;
  for (; *p != '\0'; ++p) {
    if (*p == c) ++n;
  }
  return saturated(n);
}

char *cut_unquoted_plain(char *text, char delim) noexcept {
  for (char *p = text;; ++p) {
    if (*p == '\0' || *p == delim) return cut_at(text, p);
    if (*p == '"') {
      ++p;
      while (*p != '\0' && *p != '"') ++p;
      if (*p == '\0') return nullptr;
    }
  }
}

char *decode_form_rest(const char *r, char *w) noexcept {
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

void decode_form_plain(char *text) noexcept {
  char *first = text + (find_either_plain(text, '+', '%') - text);
  if (*first != '\0') *decode_form_rest(first, first) = '\0';
}

#ifdef TEXTSCAN_AVX2
// The resolvers below call this while the program is being relocated,
// before AddressSanitizer has mapped the shadow memory that its checks of
// these reads would look at: built without them.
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
  static constexpr auto cut_unquoted = cut_unquoted_plain;
  static constexpr auto decode_form = decode_form_plain;
};
#ifdef TEXTSCAN_SSE2
struct Sse2Scans {
  static constexpr auto find_either = find_either_sse2;
  static constexpr auto count_to_end = count_to_end_sse2;
  static constexpr auto cut_unquoted = cut_unquoted_sse2;
  static constexpr auto decode_form = decode_form_sse2;
};
#endif
#ifdef TEXTSCAN_NEON
struct NeonScans {
  static constexpr auto find_either = find_either_neon;
  static constexpr auto count_to_end = count_to_end_neon;
  static constexpr auto cut_unquoted = cut_unquoted_neon;
  static constexpr auto decode_form = decode_form_neon;
};
#endif
#ifdef TEXTSCAN_AVX2
struct Avx2Scans {
  static constexpr auto find_either = find_either_avx2;
  static constexpr auto count_to_end = count_to_end_avx2;
  static constexpr auto cut_unquoted = cut_unquoted_avx2;
  static constexpr auto decode_form = decode_form_avx2;
};
#endif

// The variants that every processor this build targets runs.
#if defined(TEXTSCAN_SSE2)
using EveryCpuScans = Sse2Scans;
#elif defined(TEXTSCAN_NEON)
using EveryCpuScans = NeonScans;
#else
using EveryCpuScans = PlainScans;
#endif

#if defined(TEXTSCAN_AVX2) && defined(TEXTSCAN_IFUNC) && !defined(TEXTSCAN_NO_IFUNC)
// The resolvers, which the ifunc attributes name by their symbols, hence
// C linkage; clang wants them with external linkage too, so they are
// hidden instead of static.
extern "C" {
TEXTSCAN_UNCHECKED_READS __attribute__((visibility("hidden"))) decltype(&find_either_plain) textscan_resolve_find_either() {
  return cpu_runs_avx2() ? Avx2Scans::find_either : EveryCpuScans::find_either;
}
TEXTSCAN_UNCHECKED_READS __attribute__((visibility("hidden"))) decltype(&count_to_end_plain) textscan_resolve_count_to_end() {
  return cpu_runs_avx2() ? Avx2Scans::count_to_end : EveryCpuScans::count_to_end;
}
TEXTSCAN_UNCHECKED_READS __attribute__((visibility("hidden"))) decltype(&cut_unquoted_plain) textscan_resolve_cut_unquoted() {
  return cpu_runs_avx2() ? Avx2Scans::cut_unquoted : EveryCpuScans::cut_unquoted;
}
TEXTSCAN_UNCHECKED_READS __attribute__((visibility("hidden"))) decltype(&decode_form_plain) textscan_resolve_decode_form() {
  return cpu_runs_avx2() ? Avx2Scans::decode_form : EveryCpuScans::decode_form;
}
}

const char *find_either(const char *p, char a, char b) noexcept
    __attribute__((ifunc("textscan_resolve_find_either")));
int count_to_end(const char *p, char c) noexcept
    __attribute__((ifunc("textscan_resolve_count_to_end")));
char *cut_unquoted(char *text, char delim) noexcept
    __attribute__((ifunc("textscan_resolve_cut_unquoted")));
void decode_form(char *text) noexcept __attribute__((ifunc("textscan_resolve_decode_form")));

#elif defined(TEXTSCAN_AVX2) && !defined(TEXTSCAN_IFUNC)

// No ifunc (Windows): each call reads the processor description, which
// the compiler's runtime filled in before the program started, and picks
// by it. That costs a load and a test; a variable of the library's own
// holding the choice would cost the same load, and be state of its own.
template <class Scan>
TEXTSCAN_ALWAYS_INLINE inline Scan pick(Scan avx2, Scan every_cpu) {
  return cpu_described_avx2() ? avx2 : every_cpu;
}

const char *find_either(const char *p, char a, char b) noexcept {
  return pick(Avx2Scans::find_either, EveryCpuScans::find_either)(p, a, b);
}
int count_to_end(const char *p, char c) noexcept {
  return pick(Avx2Scans::count_to_end, EveryCpuScans::count_to_end)(p, c);
}
char *cut_unquoted(char *text, char delim) noexcept {
  return pick(Avx2Scans::cut_unquoted, EveryCpuScans::cut_unquoted)(text, delim);
}
void decode_form(char *text) noexcept {
  pick(Avx2Scans::decode_form, EveryCpuScans::decode_form)(text);
}

#else

const char *find_either(const char *p, char a, char b) noexcept {
  return EveryCpuScans::find_either(p, a, b);
}
int count_to_end(const char *p, char c) noexcept { return EveryCpuScans::count_to_end(p, c); }
char *cut_unquoted(char *text, char delim) noexcept {
  return EveryCpuScans::cut_unquoted(text, delim);
}
void decode_form(char *text) noexcept { EveryCpuScans::decode_form(text); }

#endif

}  // namespace textscan_detail
