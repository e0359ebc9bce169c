// CFocas15ie: Series 15i over Ethernet: network connection, Series 15 status, shortest mantissa.
// Everything else is CFocas.
#pragma once

#include "focas/focas.h"

namespace kolvane::focas {

class CFocas15ie : public CFocas {
 public:
  explicit CFocas15ie(std::shared_ptr<FocasLibrary> library = nullptr)
      : CFocas(std::move(library), StatusLayout::kSeries15, true) {}

  static std::span<const platform::InterfaceEntry> Interfaces() { return FocasInterfaces<CFocas15ie>(); }

  HRESULT STDMETHODCALLTYPE DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) override;
};

}  // namespace kolvane::focas
