// A text inside a larger run of bytes: what the library and the model are
// both run on, so that a byte written outside the text shows.
#ifndef TEXTSCAN_REFERENCE_REGION_H_
#define TEXTSCAN_REFERENCE_REGION_H_

#include <cstddef>

namespace textscan_test {

// A region of `size` bytes at `data`; the text starts `text` bytes in and
// ends at a NUL inside the region. The routines may rewrite the text up to
// its NUL and must leave every other byte of the region as it is.
struct Region {
  char *data;
  std::size_t size;
  std::size_t text;
};

}  // namespace textscan_test

#endif  // TEXTSCAN_REFERENCE_REGION_H_
