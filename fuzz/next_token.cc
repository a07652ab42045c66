// next_token() walking the fuzzer's text to its end.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  textscan_fuzz::check(data, size, textscan_test::Routine::kNextToken);
  return 0;
}
