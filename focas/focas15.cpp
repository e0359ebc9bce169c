/*
 * Binds this class to shared helpers: a direct connection that ignores the text, shortest-mantissa
 * conversion and plain downloads, each returning the helper's HRESULT unchanged.
 */
#include "focas/focas15.h"

namespace kolvane::focas {

HRESULT CFocas15::Connect(BSTR /*connstr*/) { return ConnectDirect(); }

HRESULT CFocas15::DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) {
  return DoubleToFanucWith(Mantissa::kShortest, val, pmcr_val, pdec_val);
}

HRESULT CFocas15::StartDownload(SHORT* pStatus) { return StartDownloadPlain(pStatus); }

HRESULT CFocas15::EndDownload(SHORT* pStatus) { return EndDownloadPlain(pStatus); }

HRESULT CFocas15::WriteDownloadLine(BSTR line, INT* pcount) { return WriteDownloadLinePlain(line, pcount); }

}  // namespace kolvane::focas
