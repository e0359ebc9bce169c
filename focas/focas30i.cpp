/*
 * Forwards to the direct connection and to shortest-mantissa conversion, adding no state or
 * checks.
 */
#include "focas/focas30i.h"

namespace kolvane::focas {

HRESULT CFocas30i::Connect(BSTR /*connstr*/) { return ConnectDirect(); }

HRESULT CFocas30i::DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) {
  return DoubleToFanucWith(Mantissa::kShortest, val, pmcr_val, pdec_val);
}

}  // namespace kolvane::focas
