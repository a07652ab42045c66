// The block and window scans of the ranges of textscan.hpp, exported with
// C linkage for the header, as the routines are. Where the platform has
// ifuncs each is one itself, bound as the dispatching name block_stops()
// or window_cuts() is (variants.cc resolves both), so that the ranges'
// call goes straight to the variant; otherwise it hands its call on to
// the dispatching name.
#include <cstdint>

#include <textscan/textscan.hpp>

#include "platform.h"
#include "scan.h"

#ifdef TEXTSCAN_BINDS_AT_LOAD
extern "C" {
// variants.cc's resolver of block_stops(), which reads only constants.
__attribute__((visibility("hidden"))) decltype(&textscan_detail::block_stops)
textscan_resolve_block_stops();

TEXTSCAN_UNCHECKED_READS __attribute__((visibility("hidden"))) decltype(&textscan_detail::block_stops)
textscan_resolve_detail_block_stops() {
  return textscan_resolve_block_stops();
}
__attribute__((visibility("hidden"))) decltype(&textscan_detail::window_cuts)
textscan_resolve_window_cuts();

TEXTSCAN_UNCHECKED_READS __attribute__((visibility("hidden"))) decltype(&textscan_detail::window_cuts)
textscan_resolve_detail_window_cuts() {
  return textscan_resolve_window_cuts();
}
}
textscan_detail_block textscan_detail_block_stops(const char *p, char delim, int kind,
                                                  std::uint64_t quoted) TEXTSCAN_NOEXCEPT
    __attribute__((ifunc("textscan_resolve_detail_block_stops")));
textscan_detail_cuts textscan_detail_window_cuts(const char *p, char delim, int kind,
                                                 std::uint64_t quoted) TEXTSCAN_NOEXCEPT
    __attribute__((ifunc("textscan_resolve_detail_window_cuts")));
#else
TEXTSCAN_UNCHECKED_READS textscan_detail_block textscan_detail_block_stops(
    const char *p, char delim, int kind, std::uint64_t quoted) TEXTSCAN_NOEXCEPT {
  return textscan_detail::block_stops(p, delim, kind, quoted);
}
TEXTSCAN_UNCHECKED_READS textscan_detail_cuts textscan_detail_window_cuts(
    const char *p, char delim, int kind, std::uint64_t quoted) TEXTSCAN_NOEXCEPT {
  return textscan_detail::window_cuts(p, delim, kind, quoted);
}
#endif
