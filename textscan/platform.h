// What this build of the scans has and how it binds them: the vector
// instruction sets it scans with, whether each scan's name is bound at load
// time (an ifunc) or at each call, the attributes the vector scans need
// (the sanitizers, inlining), and the page size their reads respect.
#ifndef TEXTSCAN_PLATFORM_H_
#define TEXTSCAN_PLATFORM_H_

#include <cstddef>
#include <cstdint>

// SSE2 wherever the compiler targets x86 (every x86-64 build, and 32-bit
// builds, which the build asks for it), NEON on arm64; neither with
// TEXTSCAN_PORTABLE, which leaves the byte loops.
#if !defined(TEXTSCAN_PORTABLE) && defined(__SSE2__) && defined(__GNUC__)
#define TEXTSCAN_SSE2 1
#include <emmintrin.h>
#endif

#if !defined(TEXTSCAN_PORTABLE) && defined(__aarch64__) && defined(__ARM_NEON) && defined(__GNUC__)
#define TEXTSCAN_NEON 1
#include <arm_neon.h>
#endif

// The vector variants read whole vectors around the text, which the
// sanitizers that check every load would report (generic/scans.h says why
// the reads are safe). Such a function carries TEXTSCAN_UNCHECKED_READS,
// and so must every helper it calls: the compilers do not inline a
// function whose sanitizer attributes differ from its caller's, and a
// helper left out of line is both slow and checked (as cut_at() is, on
// purpose). So must every function it is always inlined into (the
// variants, such as find_either_avx2()): clang inlines an always-inline
// function regardless, and then checks its loads.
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
// their instrumentation adds to it; such builds choose at each call.
#if defined(__SANITIZE_THREAD__)
#define TEXTSCAN_NO_IFUNC 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TEXTSCAN_NO_IFUNC 1
#endif
#endif

// Whether each name is bound once, at load time, by an ifunc: where the
// build has vector scans and the platform ifuncs (TEXTSCAN_IFUNC, which
// textscan/CMakeLists.txt checks for).
#if defined(TEXTSCAN_IFUNC) && !defined(TEXTSCAN_NO_IFUNC) && \
    (defined(TEXTSCAN_SSE2) || defined(TEXTSCAN_NEON))
#define TEXTSCAN_BINDS_AT_LOAD 1
#endif

namespace textscan_detail {

// The smallest page of any system the vector scans run on (x86 and arm64):
// a load that stays within one such page stays within one page of any
// size that the system uses.
constexpr std::uintptr_t kPage = 4096;

// Whether the `width` bytes at `p` lie in the page of `p`.
TEXTSCAN_UNCHECKED_READS static inline bool fits_page(const char *p, std::size_t width) noexcept {
  return (reinterpret_cast<std::uintptr_t>(p) & (kPage - 1)) <= kPage - width;
}

}  // namespace textscan_detail

#endif  // TEXTSCAN_PLATFORM_H_
