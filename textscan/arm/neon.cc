// The vector scans on NEON, which every arm64 processor has.
#include "scan.h"

#ifdef TEXTSCAN_NEON
#include "arm/vectors.h"
#include "generic/variant.h"

namespace textscan_detail {

TEXTSCAN_DEFINE_SCANS(neon, Neon, decode_form_compacting<Neon>, decode_form_strict_compacting<Neon>)

}  // namespace textscan_detail
#endif
