#include "interactive/interactive_file_mazak_integrex.h"

namespace kolvane::interactive {

HRESULT CInteractiveFileMazakIntegrex::ReadCncVar(int32_t index, double* value) {
  if (record_ == nullptr) return E_POINTER;
  return SendReadRequest(int64_t{record_->VariablesBase} + index, value, kLongReplyPolls);
}

HRESULT CInteractiveFileMazakIntegrex::WriteCncVar(int32_t index, double value) {
  if (record_ == nullptr) return E_POINTER;
  return SendWriteRequest(int64_t{record_->VariablesBase} + index, value);
}

}  // namespace kolvane::interactive
