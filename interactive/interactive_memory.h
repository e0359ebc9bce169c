// CInteractiveTest: the channel of a machine without a live link (InterfaceType 8).
// It keeps ten controller variables, 0 to 9, in memory for as long as the channel
// lives, all 0.0 at first; the update operations write the correction program of
// CInteractive.
#pragma once

#include <array>

#include "interactive/interactive.h"

namespace kolvane::interactive {

class CInteractiveTest : public CInteractive {
 public:
  using CInteractive::CInteractive;

  static constexpr int32_t kVariableCount = 10;

  // Index 0 to 9: the stored value, S_OK. Any other index: E_FAIL, value untouched
  // (E_POINTER for a null value).
  HRESULT ReadCncVar(int32_t index, double* value) override;
  // Index 0 to 9: stores value, S_OK. Any other index: E_FAIL.
  HRESULT WriteCncVar(int32_t index, double value) override;

 private:
  std::array<double, kVariableCount> values_{};
};

}  // namespace kolvane::interactive
