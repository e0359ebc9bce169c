/*
 * Routes connection, number conversion and position reading to shared helpers.
 */
#include "focas/focas15i.h"

namespace kolvane::focas {

HRESULT CFocas15i::Connect(BSTR /*connstr*/) { return ConnectDirect(); }

HRESULT CFocas15i::DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) {
  return DoubleToFanucWith(Mantissa::kShortest, val, pmcr_val, pdec_val);
}

HRESULT CFocas15i::GetPosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC,
                               double* pU, double* pV, double* pW) {
  // The nine outputs go on in the same order; null handling is left to the helper.
  return GetMachinePosition(px, py, pz, pA, pB, pC, pU, pV, pW);
}

}  // namespace kolvane::focas
