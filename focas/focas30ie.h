// CFocas30ie: Series 30i over Ethernet: network connection, shortest mantissa, no lock around the
// probe check.
// Everything else is CFocas.
#pragma once

#include "focas/focas.h"

namespace kolvane::focas {

class CFocas30ie : public CFocas {
 public:
  explicit CFocas30ie(std::shared_ptr<FocasLibrary> library = nullptr)
      : CFocas(std::move(library), StatusLayout::kSeries16, false) {}

  static std::span<const platform::InterfaceEntry> Interfaces() { return FocasInterfaces<CFocas30ie>(); }

  HRESULT STDMETHODCALLTYPE DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) override;
};

}  // namespace kolvane::focas
