/*
 * Fixes number conversion to the shortest mantissa and returns the helper's result unchanged.
 */
#include "focas/focas15ie.h"

namespace kolvane::focas {

HRESULT CFocas15ie::DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) {
  return DoubleToFanucWith(Mantissa::kShortest, val, pmcr_val, pdec_val);
}

}  // namespace kolvane::focas
