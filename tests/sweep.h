// What the sweeps over lengths and alignments share: how long a text they
// try at every length, and which byte fills the buffer around a text.
#ifndef TEXTSCAN_TESTS_SWEEP_H_
#define TEXTSCAN_TESTS_SWEEP_H_

#include <cstddef>

#include "routine.h"

namespace textscan_test {

// The sweeps try every length from 0 to this one: more than four 64-byte
// blocks, so that a text's end meets every lane of every block kind a fast
// path has (16, 32 and 64 bytes), and the decoder's windows, more than once.
constexpr std::size_t kMaxSweepLength = 300;

// The fill bytes around a text tempt a routine that runs past the text's
// NUL, or reads in front of its start: the delimiter itself (a double quote
// for the delimiter NUL), or an escape for the decoder.
inline char fill_for(Routine r, char delim) {
  if (is_decoder(r)) return '%';
  return delim == '\0' ? '"' : delim;
}

}  // namespace textscan_test

#endif  // TEXTSCAN_TESTS_SWEEP_H_
