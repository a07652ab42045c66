// split_at() and split_at_unquoted() on the fuzzer's text.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  textscan_fuzz::check(data, size, textscan_test::Routine::kSplitAt);
  textscan_fuzz::check(data, size, textscan_test::Routine::kSplitAtUnquoted);
  return 0;
}
