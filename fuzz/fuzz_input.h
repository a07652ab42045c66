// What the fuzz targets share: the fuzzer's bytes as a delimiter (the first
// byte) and a NUL-terminated text (the rest), each routine run on a copy of
// its own in a heap block of exactly the text's size, and checked against the
// reference model. The bulk routines take the count of pieces they may store
// from a second byte before the text. A difference is printed and aborts the
// run.
#ifndef TEXTSCAN_FUZZ_FUZZ_INPUT_H_
#define TEXTSCAN_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "differential.h"

namespace textscan_fuzz {

namespace detail {

// `check(region)` on the `n` bytes at `text`, ended with a NUL, in a block
// of their own. Bytes after a NUL in the fuzzer's text stay in the block,
// behind the text's end, where no routine may look.
template <class Check>
void on_block(const std::uint8_t *text, std::size_t n, Check check) {
  std::unique_ptr<char[]> block(new char[n + 1]);
  if (n != 0) std::memcpy(block.get(), text, n);
  block[n] = '\0';
  const std::string diff = check(textscan_test::Region{block.get(), n + 1, 0});
  if (!diff.empty()) {
    std::fprintf(stderr, "differs from the model: %s\n", diff.c_str());
    std::abort();
  }
}

}  // namespace detail

// The routine `r` on the text; a bulk routine with every count of
// differential.h's maxes_for().
inline void check(const std::uint8_t *data, std::size_t size, textscan_test::Routine r) {
  if (size == 0) return;
  const char delim = static_cast<char>(data[0]);
  detail::on_block(data + 1, size - 1, [&](textscan_test::Region region) {
    return textscan_test::agree(r, region, delim);
  });
}

// A bulk routine with the count of the second byte, less one (so that -1
// and 0 come up), then with every count of maxes_for().
inline void check_bulk(const std::uint8_t *data, std::size_t size, textscan_test::Routine r) {
  if (size < 2) return;
  const char delim = static_cast<char>(data[0]);
  const int max = static_cast<int>(data[1]) - 1;
  detail::on_block(data + 2, size - 2, [&](textscan_test::Region region) {
    return textscan_test::agree(r, region, delim, max);
  });
  detail::on_block(data + 2, size - 2, [&](textscan_test::Region region) {
    return textscan_test::agree(r, region, delim);
  });
}

}  // namespace textscan_fuzz

#endif  // TEXTSCAN_FUZZ_FUZZ_INPUT_H_
