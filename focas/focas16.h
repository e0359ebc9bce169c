// CFocas16: Series 16 over the direct link: shortest mantissa, plain downloads.
// Everything else is CFocas.
#pragma once

#include "focas/focas.h"

namespace kolvane::focas {

class CFocas16 : public CFocas {
 public:
  explicit CFocas16(std::shared_ptr<FocasLibrary> library = nullptr)
      : CFocas(std::move(library), StatusLayout::kSeries16, true) {}

  static std::span<const platform::InterfaceEntry> Interfaces() { return FocasInterfaces<CFocas16>(); }

  // Direct link: the text is not used.
  HRESULT STDMETHODCALLTYPE Connect(BSTR connstr) override;
  HRESULT STDMETHODCALLTYPE DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) override;
  HRESULT STDMETHODCALLTYPE StartDownload(SHORT* pStatus) override;
  HRESULT STDMETHODCALLTYPE EndDownload(SHORT* pStatus) override;
  HRESULT STDMETHODCALLTYPE WriteDownloadLine(BSTR line, INT* pcount) override;
};

}  // namespace kolvane::focas
