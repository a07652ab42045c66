// What the fuzz targets share: the fuzzer's bytes as a delimiter (the first
// byte) and a NUL-terminated text (the rest), each routine run on a copy of
// its own in a heap block of exactly the text's size, and checked against the
// reference model. A difference is printed and aborts the run.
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

// Bytes after a NUL in the fuzzer's text stay in the block, behind the
// text's end, where no routine may look.
inline void check(const std::uint8_t *data, std::size_t size, textscan_test::Routine r) {
  if (size == 0) return;
  const char delim = static_cast<char>(data[0]);
  const std::size_t n = size - 1;
  std::unique_ptr<char[]> block(new char[n + 1]);
  if (n != 0) std::memcpy(block.get(), data + 1, n);
  block[n] = '\0';
  const std::string diff = textscan_test::agree(r, {block.get(), n + 1, 0}, delim);
  if (!diff.empty()) {
    std::fprintf(stderr, "differs from the model: %s\n", diff.c_str());
    std::abort();
  }
}

}  // namespace textscan_fuzz

#endif  // TEXTSCAN_FUZZ_FUZZ_INPUT_H_
