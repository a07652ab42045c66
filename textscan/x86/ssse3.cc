// The vector scans on SSSE3, which adds the byte shuffle (PSHUFB) to SSE2:
// chosen where the processor has it but not AVX2 (older and smaller x86
// processors). Built for SSSE3 and no more (not every such processor has
// POPCNT); cpu_described_ssse3() (processor.h) tells whether the processor runs it.
#include "scan.h"

#if defined(TEXTSCAN_SSSE3) && defined(__SSSE3__)
#include "generic/variant.h"
#include "x86/vectors.h"

namespace textscan_detail {

TEXTSCAN_DEFINE_SCANS(ssse3, Ssse3, decode_form_compacting<Ssse3>,
                      decode_form_strict_compacting<Ssse3>)

}  // namespace textscan_detail
#endif
