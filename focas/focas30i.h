// CFocas30i: Series 30i over the direct link: shortest mantissa, no lock around the probe check.
// Everything else is CFocas.
#pragma once

#include "focas/focas.h"

namespace kolvane::focas {

class CFocas30i : public CFocas {
 public:
  explicit CFocas30i(std::shared_ptr<FocasLibrary> library = nullptr)
      : CFocas(std::move(library), StatusLayout::kSeries16, false) {}

  static std::span<const platform::InterfaceEntry> Interfaces() { return FocasInterfaces<CFocas30i>(); }

  // Direct link: the text is not used.
  HRESULT STDMETHODCALLTYPE Connect(BSTR connstr) override;
  HRESULT STDMETHODCALLTYPE DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) override;
};

}  // namespace kolvane::focas
