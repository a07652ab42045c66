// form_decode() and form_decode_end() on the fuzzer's text, and
// hex_pair_value() on its first two bytes, given in a block of exactly two.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <textscan/textscan.h>

#include "fuzz_input.h"
#include "textscan_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  textscan_fuzz::check(data, size, textscan_test::Routine::kFormDecode);
  textscan_fuzz::check(data, size, textscan_test::Routine::kFormDecodeEnd);
  if (size >= 2) {
    std::unique_ptr<char[]> pair(new char[2]);
    pair[0] = static_cast<char>(data[0]);
    pair[1] = static_cast<char>(data[1]);
    if (hex_pair_value(pair.get()) != textscan_model::hex_pair_value(pair.get())) {
      std::fprintf(stderr, "hex_pair_value differs from the model\n");
      std::abort();
    }
  }
  return 0;
}
