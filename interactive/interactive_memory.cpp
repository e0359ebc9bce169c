#include "interactive/interactive_memory.h"

namespace kolvane::interactive {

namespace {

bool InRange(int32_t index) { return index >= 0 && index < CInteractiveTest::kVariableCount; }

}  // namespace

HRESULT CInteractiveTest::ReadCncVar(int32_t index, double* value) {
  if (!InRange(index)) return E_FAIL;
  if (value == nullptr) return E_POINTER;
  *value = values_[static_cast<size_t>(index)];
  return S_OK;
}

HRESULT CInteractiveTest::WriteCncVar(int32_t index, double value) {
  if (!InRange(index)) return E_FAIL;
  values_[static_cast<size_t>(index)] = value;
  return S_OK;
}

}  // namespace kolvane::interactive
