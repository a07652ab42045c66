// What the processor the program runs on offers, as the choice among the
// variants (variants.h) asks it: whether it runs under valgrind, and on x86
// whether the description of the processor that the compiler's runtime
// keeps holds the instructions of a variant.
#ifndef TEXTSCAN_PROCESSOR_H_
#define TEXTSCAN_PROCESSOR_H_

#include "platform.h"

namespace textscan_detail {

// Whether the program runs under valgrind, whose memcheck checks each
// byte that is read: there the resolvers bind the byte loops, which read
// exactly the text, where a vector scan reads whole blocks around it.
// Always false where the build had no <valgrind/valgrind.h>.
bool runs_under_valgrind() noexcept;

}  // namespace textscan_detail

// split_at() and next_token() look at 16 characters with one load of their
// own, inline. In the shared library they are ifuncs, bound under valgrind
// to a form without the look: a program calls them through its PLT, ifunc
// or not. In the static library an ifunc would add that PLT's jump to each
// call, so they are plain functions there, and valgrind finds their form
// without the look as a stand-in of its own: a function whose name
// (valgrind.h's I_WRAP_SONAME_FNNAME_ZU) tells valgrind, as it reads the
// symbols of the program, to send it every call of a function of that name,
// in any object ('*', Za). It never calls the routine it stands in for.
// Kept where nothing calls it (used, and retain against --gc-sections);
// valgrind reads it from the symbol table, which a stripped program lacks.
#if defined(TEXTSCAN_BINDS_AT_LOAD) && defined(TEXTSCAN_STATIC) && defined(TEXTSCAN_HAVE_VALGRIND_H)
#include <valgrind/valgrind.h>
#define TEXTSCAN_VALGRIND_STAND_IN 1
#if defined(__has_attribute)
#if __has_attribute(retain)
#define TEXTSCAN_KEPT __attribute__((used, retain))
#endif
#endif
#ifndef TEXTSCAN_KEPT
#define TEXTSCAN_KEPT __attribute__((used))
#endif
#endif
// Whether split_at() and next_token() are ifuncs.
#if defined(TEXTSCAN_BINDS_AT_LOAD) && !defined(TEXTSCAN_STATIC)
#define TEXTSCAN_ROUTINES_BIND_AT_LOAD 1
#endif

namespace textscan_detail {

// Has the compiler's runtime describe the processor, as an ifunc resolver
// must, which runs before that runtime's constructor has done so. The
// resolvers run before AddressSanitizer has mapped the shadow memory that
// its checks of the description's reads would look at: built without them,
// as everything below is.
TEXTSCAN_UNCHECKED_READS static inline void describe_processor() noexcept {
#if defined(TEXTSCAN_AVX2) || defined(TEXTSCAN_SSSE3)
  __builtin_cpu_init();
#endif
}

// Whether the description as it stands holds every instruction a variant
// is built for: one load and one test, for a choice at each call. The
// runtime's constructor fills the description in before the program's own
// constructors run; before that (as in an ifunc resolver, until
// describe_processor()) it says no, and the variant that every processor
// of the build runs is chosen.
//
// The instructions are those of the variant's list in
// textscan/CMakeLists.txt, which also gives its file's compile options:
// TEXTSCAN_<VARIANT>_FEATURES is that list, each instruction as
// TEXTSCAN_CPU_HAS(name).
#define TEXTSCAN_CPU_HAS(feature) &&__builtin_cpu_supports(#feature)
#ifdef TEXTSCAN_SSSE3
TEXTSCAN_UNCHECKED_READS static inline bool cpu_described_ssse3() noexcept {
  return true TEXTSCAN_SSSE3_FEATURES;
}
#endif
#ifdef TEXTSCAN_AVX2
TEXTSCAN_UNCHECKED_READS static inline bool cpu_described_avx2() noexcept {
  return true TEXTSCAN_AVX2_FEATURES;
}
#endif

// Whether this processor runs the variant, asked as a resolver asks: the
// description made first.
#ifdef TEXTSCAN_SSSE3
TEXTSCAN_UNCHECKED_READS static inline bool cpu_runs_ssse3() noexcept {
  describe_processor();
  return cpu_described_ssse3();
}
#endif
#ifdef TEXTSCAN_AVX2
TEXTSCAN_UNCHECKED_READS static inline bool cpu_runs_avx2() noexcept {
  describe_processor();
  return cpu_described_avx2();
}
#endif

}  // namespace textscan_detail

#endif  // TEXTSCAN_PROCESSOR_H_
