// The vector scans on SSE2, which every x86-64 processor has.
#include "scan.h"

#ifdef TEXTSCAN_SSE2
#include "generic/variant.h"
#include "x86/vectors.h"

namespace textscan_detail {

TEXTSCAN_DEFINE_SCANS(sse2, Sse2, decode_form_copying<Sse2>, decode_form_strict_runs<Sse2>)

}  // namespace textscan_detail
#endif
