// split_all(), split_all_unquoted() and next_tokens() on the fuzzer's text,
// with the count its second byte gives and with the counts around the
// number of pieces.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  for (auto r : textscan_test::kBulkRoutines) textscan_fuzz::check_bulk(data, size, r);
  return 0;
}
