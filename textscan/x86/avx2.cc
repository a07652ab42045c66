// The vector scans on AVX2, with the carry-less multiply (PCLMULQDQ),
// POPCNT and BMI that every processor with AVX2 has. This file alone is
// built for those instructions, and holds nothing with external linkage
// but its functions, so no such code can stand in for an inline function
// of another file; cpu_described_avx2() (processor.h) tells whether the processor
// runs it.
#include "scan.h"

#if defined(TEXTSCAN_AVX2) && defined(__AVX2__)
#include "generic/variant.h"
#include "x86/vectors.h"

namespace textscan_detail {

TEXTSCAN_DEFINE_SCANS(avx2, Avx2, decode_form_compacting<Avx2>, decode_form_strict_compacting<Avx2>)

}  // namespace textscan_detail
#endif
