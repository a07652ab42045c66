// The block scan of the ranges of textscan.hpp, exported with C linkage
// for the header, as the routines are; it hands its call on to the scan.
#include <cstdint>

#include <textscan/textscan.hpp>

#include "platform.h"
#include "scan.h"

TEXTSCAN_UNCHECKED_READS textscan_detail_block textscan_detail_block_stops(
    const char *p, char delim, int kind, std::uint64_t quoted) TEXTSCAN_NOEXCEPT {
  return textscan_detail::block_stops(p, delim, kind, quoted);
}
