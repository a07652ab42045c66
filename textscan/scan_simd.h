// The vector scans, written once over a vector type V and compiled for each
// instruction set in a file of its own (scan_sse2.cc, scan_avx2.cc). V gives
// a register type `reg` of kWidth bytes and the handful of byte operations
// used below.
//
// Every load reads a whole 64-byte block at a 64-byte aligned address: the
// block that holds the first character to look at, then the blocks after
// it, stopping at the block that holds the terminating NUL. An aligned block
// never straddles a page, and each block read holds at least one character
// of the text, so no load touches a page the text does not touch. The loads
// do read bytes in front of the text and behind its NUL, in the same block;
// their bits are masked off and never decide anything. The sanitizers that
// check every load would report those bytes: AddressSanitizer as overflows
// of neighbouring objects, ThreadSanitizer as uses of a neighbour that was
// freed, MemorySanitizer as uninitialised. So these functions, and nothing
// else in the library, are built without those checks; the guard-page tests
// check their reads instead. (ThreadSanitizer then also misses a race on the
// bytes they read; the scalar code around them is still checked.)
#ifndef TEXTSCAN_SCAN_SIMD_H_
#define TEXTSCAN_SCAN_SIMD_H_

#include <cstddef>
#include <cstdint>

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

namespace textscan_detail {
namespace {

constexpr std::size_t kBlock = 64;

inline const char *block_of(const char *p) {
  return reinterpret_cast<const char *>(reinterpret_cast<std::uintptr_t>(p) &
                                        ~std::uintptr_t{kBlock - 1});
}

inline unsigned offset_in_block(const char *p) {
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) % kBlock);
}

template <class V>
struct Block {
  using reg = typename V::reg;
  static constexpr std::size_t kLanes = kBlock / V::kWidth;
  reg lane[kLanes];

  TEXTSCAN_UNCHECKED_READS explicit Block(const char *block) {
    for (std::size_t i = 0; i < kLanes; ++i) lane[i] = V::load(block + i * V::kWidth);
  }

  // Byte i is all ones where byte i of a lane equals x, y or z, OR-ed over
  // the lanes: nonzero when the block holds any of them.
  TEXTSCAN_UNCHECKED_READS bool holds(reg x, reg y, reg z) const {
    reg any = V::zero();
    for (const reg &l : lane)
      any = V::either(any, V::either(V::eq(l, x), V::either(V::eq(l, y), V::eq(l, z))));
    return V::bits(any) != 0;
  }

  // Bit i set where byte i of the block equals x, y or z.
  TEXTSCAN_UNCHECKED_READS std::uint64_t mask(reg x, reg y, reg z) const {
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < kLanes; ++i) {
      const reg hit = V::either(V::eq(lane[i], x), V::either(V::eq(lane[i], y), V::eq(lane[i], z)));
      m |= std::uint64_t{V::bits(hit)} << (i * V::kWidth);
    }
    return m;
  }
};

template <class V>
TEXTSCAN_UNCHECKED_READS const char *find_either(const char *p, char a, char b) {
  using reg = typename V::reg;
  const reg va = V::splat(a), vb = V::splat(b), nul = V::zero();
  const char *block = block_of(p);
  // Bits for the bytes in front of p are shifted out.
  const std::uint64_t first = Block<V>(block).mask(va, vb, nul) >> offset_in_block(p);
  if (first != 0) return p + __builtin_ctzll(first);
  for (;;) {
    block += kBlock;
    const Block<V> blk(block);
    if (blk.holds(va, vb, nul)) return block + __builtin_ctzll(blk.mask(va, vb, nul));
  }
}

template <class V>
TEXTSCAN_UNCHECKED_READS std::size_t count_to_end(const char *p, char c) {
  using reg = typename V::reg;
  const reg vc = V::splat(c), nul = V::zero();
  const char *block = block_of(p);
  const unsigned skip = offset_in_block(p);
  // The first and the last block count through bit masks, the blocks
  // between them add up in byte counters, one per byte position.
  const Block<V> head(block);
  std::uint64_t nuls = head.mask(nul, nul, nul) >> skip;
  std::uint64_t hits = head.mask(vc, vc, vc) >> skip;
  std::size_t n = 0;
  while (nuls == 0) {
    n += static_cast<std::size_t>(__builtin_popcountll(hits));
    hits = 0;
    // Each block adds at most kLanes to a counter byte: 63 blocks of 4
    // lanes stay below 256.
    reg counts = V::zero();
    for (int i = 0; i < 63 && nuls == 0; ++i) {
      block += kBlock;
      const Block<V> blk(block);
      if (blk.holds(nul, nul, nul)) {
        nuls = blk.mask(nul, nul, nul);
        hits = blk.mask(vc, vc, vc);
      } else {
        // A match compares to all ones, -1: subtracting it adds one.
        for (const reg &l : blk.lane) counts = V::sub(counts, V::eq(l, vc));
      }
    }
    n += V::sum(counts);
  }
  // The matches in front of the NUL. Shifting the others out, rather than
  // masking them, leaves a count that no byte behind the NUL has touched,
  // also for a checker such as valgrind that tracks the bits.
  const unsigned end = static_cast<unsigned>(__builtin_ctzll(nuls));
  return n + static_cast<std::size_t>(__builtin_popcountll(hits << (63 - end) << 1));
}

}  // namespace
}  // namespace textscan_detail

#endif  // TEXTSCAN_SCAN_SIMD_H_
