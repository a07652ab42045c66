// form_decode_strict() on the fuzzer's text (its first byte aside).
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  textscan_fuzz::check(data, size, textscan_test::Routine::kFormDecodeStrict);
  return 0;
}
