// count_char() on the fuzzer's text, counting its first byte.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  textscan_fuzz::check(data, size, textscan_test::Routine::kCountChar);
  return 0;
}
