/*
 * Passes conversions to the shared helper with the shortest mantissa, result unchanged.
 */
#include "focas/focas30ie.h"

namespace kolvane::focas {

HRESULT CFocas30ie::DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) {
  return DoubleToFanucWith(Mantissa::kShortest, val, pmcr_val, pdec_val);
}

}  // namespace kolvane::focas
