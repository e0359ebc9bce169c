// CFocas15i: Series 15i over the direct link: Series 15 status, shortest mantissa, and the
// machine position from the library's machine-position record.
// Everything else is CFocas.
#pragma once

#include "focas/focas.h"

namespace kolvane::focas {

class CFocas15i : public CFocas {
 public:
  explicit CFocas15i(std::shared_ptr<FocasLibrary> library = nullptr)
      : CFocas(std::move(library), StatusLayout::kSeries15, true) {}

  static std::span<const platform::InterfaceEntry> Interfaces() { return FocasInterfaces<CFocas15i>(); }

  // Direct link: the text is not used.
  HRESULT STDMETHODCALLTYPE Connect(BSTR connstr) override;
  HRESULT STDMETHODCALLTYPE DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) override;
  HRESULT STDMETHODCALLTYPE GetPosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC,
                                        double* pU, double* pV, double* pW) override;
};

}  // namespace kolvane::focas
