// The byte loops, and the choice among the variants of each scan.
#include "scan.h"

#ifdef TEXTSCAN_HAVE_VALGRIND_H
#include <valgrind/valgrind.h>
#endif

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

char *decode_form_plain(char *text) noexcept {
  char *first = text + (find_either_plain(text, '+', '%') - text);
  if (*first == '\0') return first;
  char *end = decode_form_rest(first, first);
  *end = '\0';
  return end;
}

char *decode_form_strict_rest(const char *r, char *w) noexcept {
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

char *decode_form_strict_plain(char *text) noexcept {
  char *first = text + (find_either_plain(text, '+', '%') - text);
  if (*first == '\0') return first;
  char *end = decode_form_strict_rest(first, first);
  *end = '\0';
  return end;
}

int cut_all_plain(char *text, char delim, char **pieces, int max) noexcept {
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

int cut_all_unquoted_plain(char *text, char delim, char **pieces, int max) noexcept {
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

int cut_tokens_plain(char **cursor, char delim, char **tokens, int max) noexcept {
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

#ifdef TEXTSCAN_SSSE3
// Built without the sanitizers' checks, as cpu_runs_avx2() is.
TEXTSCAN_UNCHECKED_READS bool cpu_runs_ssse3() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}
#endif

// valgrind's client request is a sequence of instructions that does
// nothing on a processor and that valgrind's processor answers.
TEXTSCAN_UNCHECKED_READS bool runs_under_valgrind() noexcept {
#ifdef TEXTSCAN_HAVE_VALGRIND_H
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

// The variants of the scans, by instruction set: constants, so that a
// call through them is a direct call and no table of pointers is stored.
#define TEXTSCAN_SCANS(suffix)                                   \
  static constexpr auto find_either = find_either_##suffix;       \
  static constexpr auto count_to_end = count_to_end_##suffix;     \
  static constexpr auto cut_unquoted = cut_unquoted_##suffix;     \
  static constexpr auto decode_form = decode_form_##suffix;       \
  static constexpr auto decode_form_strict = decode_form_strict_##suffix; \
  static constexpr auto cut_all = cut_all_##suffix;               \
  static constexpr auto cut_all_unquoted = cut_all_unquoted_##suffix; \
  static constexpr auto cut_tokens = cut_tokens_##suffix;

struct PlainScans {
  TEXTSCAN_SCANS(plain)
};
#ifdef TEXTSCAN_SSE2
struct Sse2Scans {
  TEXTSCAN_SCANS(sse2)
};
#endif
#ifdef TEXTSCAN_NEON
struct NeonScans {
  TEXTSCAN_SCANS(neon)
};
#endif
#ifdef TEXTSCAN_SSSE3
struct Ssse3Scans {
  TEXTSCAN_SCANS(ssse3)
};
#endif
#ifdef TEXTSCAN_AVX2
struct Avx2Scans {
  TEXTSCAN_SCANS(avx2)
};
#endif
#undef TEXTSCAN_SCANS

// The variants that every processor this build targets runs.
#if defined(TEXTSCAN_SSE2)
using EveryCpuScans = Sse2Scans;
#elif defined(TEXTSCAN_NEON)
using EveryCpuScans = NeonScans;
#else
using EveryCpuScans = PlainScans;
#endif

#if defined(TEXTSCAN_BINDS_AT_LOAD)
// The resolvers, which the ifunc attributes name by their symbols, hence
// C linkage; clang wants them with external linkage too, so they are
// hidden instead of static. Under valgrind the byte loops, which read
// exactly the text, so that memcheck checks every byte a program hands in.
// The fastest variant this processor runs: AVX2, else SSSE3, else the one
// every processor of the build runs.
#if defined(TEXTSCAN_AVX2) && defined(TEXTSCAN_SSSE3)
#define TEXTSCAN_FASTEST(scan) \
  (cpu_runs_avx2() ? Avx2Scans::scan : cpu_runs_ssse3() ? Ssse3Scans::scan : EveryCpuScans::scan)
#elif defined(TEXTSCAN_AVX2)
#define TEXTSCAN_FASTEST(scan) (cpu_runs_avx2() ? Avx2Scans::scan : EveryCpuScans::scan)
#elif defined(TEXTSCAN_SSSE3)
#define TEXTSCAN_FASTEST(scan) (cpu_runs_ssse3() ? Ssse3Scans::scan : EveryCpuScans::scan)
#else
#define TEXTSCAN_FASTEST(scan) EveryCpuScans::scan
#endif
#define TEXTSCAN_PICK(scan) (runs_under_valgrind() ? PlainScans::scan : TEXTSCAN_FASTEST(scan))
#define TEXTSCAN_RESOLVER(scan)                                                          \
  TEXTSCAN_UNCHECKED_READS __attribute__((visibility("hidden"))) decltype(&scan##_plain) \
      textscan_resolve_##scan() {                                                        \
    return TEXTSCAN_PICK(scan);                                                          \
  }
extern "C" {
TEXTSCAN_RESOLVER(find_either)
TEXTSCAN_RESOLVER(count_to_end)
TEXTSCAN_RESOLVER(cut_unquoted)
TEXTSCAN_RESOLVER(decode_form)
TEXTSCAN_RESOLVER(decode_form_strict)
TEXTSCAN_RESOLVER(cut_all)
TEXTSCAN_RESOLVER(cut_all_unquoted)
TEXTSCAN_RESOLVER(cut_tokens)
}
#undef TEXTSCAN_RESOLVER
#undef TEXTSCAN_PICK
#undef TEXTSCAN_FASTEST

const char *find_either(const char *p, char a, char b) noexcept
    __attribute__((ifunc("textscan_resolve_find_either")));
int count_to_end(const char *p, char c) noexcept
    __attribute__((ifunc("textscan_resolve_count_to_end")));
char *cut_unquoted(char *text, char delim) noexcept
    __attribute__((ifunc("textscan_resolve_cut_unquoted")));
char *decode_form(char *text) noexcept __attribute__((ifunc("textscan_resolve_decode_form")));
char *decode_form_strict(char *text) noexcept
    __attribute__((ifunc("textscan_resolve_decode_form_strict")));
int cut_all(char *text, char delim, char **pieces, int max) noexcept
    __attribute__((ifunc("textscan_resolve_cut_all")));
int cut_all_unquoted(char *text, char delim, char **pieces, int max) noexcept
    __attribute__((ifunc("textscan_resolve_cut_all_unquoted")));
int cut_tokens(char **cursor, char delim, char **tokens, int max) noexcept
    __attribute__((ifunc("textscan_resolve_cut_tokens")));

#elif defined(TEXTSCAN_AVX2) || defined(TEXTSCAN_SSSE3)

// No ifunc (Windows): each call reads the processor description, which
// the compiler's runtime filled in before the program started, and picks
// by it. That costs a load and a test; a variable of the library's own
// holding the choice would cost the same load, and be state of its own.
// Where the build has no AVX2 or no SSSE3 variant, the one every
// processor of the build runs stands in for it.
#ifdef TEXTSCAN_AVX2
using Avx2OrEveryCpuScans = Avx2Scans;
static bool described_avx2() { return cpu_described_avx2(); }
#else
using Avx2OrEveryCpuScans = EveryCpuScans;
static bool described_avx2() { return false; }
#endif
#ifdef TEXTSCAN_SSSE3
using Ssse3OrEveryCpuScans = Ssse3Scans;
static bool described_ssse3() { return cpu_described_ssse3(); }
#else
using Ssse3OrEveryCpuScans = EveryCpuScans;
static bool described_ssse3() { return false; }
#endif

template <class Scan>
TEXTSCAN_ALWAYS_INLINE inline Scan pick(Scan avx2, Scan ssse3, Scan every_cpu) {
  return described_avx2() ? avx2 : described_ssse3() ? ssse3 : every_cpu;
}

const char *find_either(const char *p, char a, char b) noexcept {
  return pick(Avx2OrEveryCpuScans::find_either, Ssse3OrEveryCpuScans::find_either,
              EveryCpuScans::find_either)(p, a, b);
}
int count_to_end(const char *p, char c) noexcept {
  return pick(Avx2OrEveryCpuScans::count_to_end, Ssse3OrEveryCpuScans::count_to_end,
              EveryCpuScans::count_to_end)(p, c);
}
char *cut_unquoted(char *text, char delim) noexcept {
  return pick(Avx2OrEveryCpuScans::cut_unquoted, Ssse3OrEveryCpuScans::cut_unquoted,
              EveryCpuScans::cut_unquoted)(text, delim);
}
char *decode_form(char *text) noexcept {
  return pick(Avx2OrEveryCpuScans::decode_form, Ssse3OrEveryCpuScans::decode_form,
              EveryCpuScans::decode_form)(text);
}
char *decode_form_strict(char *text) noexcept {
  return pick(Avx2OrEveryCpuScans::decode_form_strict, Ssse3OrEveryCpuScans::decode_form_strict,
              EveryCpuScans::decode_form_strict)(text);
}
int cut_all(char *text, char delim, char **pieces, int max) noexcept {
  return pick(Avx2OrEveryCpuScans::cut_all, Ssse3OrEveryCpuScans::cut_all,
              EveryCpuScans::cut_all)(text, delim, pieces, max);
}
int cut_all_unquoted(char *text, char delim, char **pieces, int max) noexcept {
  return pick(Avx2OrEveryCpuScans::cut_all_unquoted, Ssse3OrEveryCpuScans::cut_all_unquoted,
              EveryCpuScans::cut_all_unquoted)(text, delim, pieces, max);
}
int cut_tokens(char **cursor, char delim, char **tokens, int max) noexcept {
  return pick(Avx2OrEveryCpuScans::cut_tokens, Ssse3OrEveryCpuScans::cut_tokens,
              EveryCpuScans::cut_tokens)(cursor, delim, tokens, max);
}

#else

const char *find_either(const char *p, char a, char b) noexcept {
  return EveryCpuScans::find_either(p, a, b);
}
int count_to_end(const char *p, char c) noexcept { return EveryCpuScans::count_to_end(p, c); }
char *cut_unquoted(char *text, char delim) noexcept {
  return EveryCpuScans::cut_unquoted(text, delim);
}
char *decode_form(char *text) noexcept { return EveryCpuScans::decode_form(text); }
char *decode_form_strict(char *text) noexcept { return EveryCpuScans::decode_form_strict(text); }
int cut_all(char *text, char delim, char **pieces, int max) noexcept {
  return EveryCpuScans::cut_all(text, delim, pieces, max);
}
int cut_all_unquoted(char *text, char delim, char **pieces, int max) noexcept {
  return EveryCpuScans::cut_all_unquoted(text, delim, pieces, max);
}
int cut_tokens(char **cursor, char delim, char **tokens, int max) noexcept {
  return EveryCpuScans::cut_tokens(cursor, delim, tokens, max);
}

#endif

}  // namespace textscan_detail
