/*
 * Selects the direct connection, shortest-mantissa conversion and plain download helpers by
 * forwarding; start, lines and end all take the plain variant, so a download stays on one path.
 */
#include "focas/focas16.h"

namespace kolvane::focas {

HRESULT CFocas16::Connect(BSTR /*connstr*/) { return ConnectDirect(); }

HRESULT CFocas16::DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) {
  return DoubleToFanucWith(Mantissa::kShortest, val, pmcr_val, pdec_val);
}

HRESULT CFocas16::StartDownload(SHORT* pStatus) { return StartDownloadPlain(pStatus); }

HRESULT CFocas16::EndDownload(SHORT* pStatus) { return EndDownloadPlain(pStatus); }

HRESULT CFocas16::WriteDownloadLine(BSTR line, INT* pcount) { return WriteDownloadLinePlain(line, pcount); }

}  // namespace kolvane::focas
