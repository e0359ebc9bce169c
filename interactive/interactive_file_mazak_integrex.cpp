#include "interactive/interactive_file_mazak_integrex.h"

namespace kolvane::interactive {

HRESULT CInteractiveFileMazakIntegrex::ReadCncVar(int32_t index, double* value) {
  return ReadFromVariablesBase(index, value, kLongReplyPolls);
}

HRESULT CInteractiveFileMazakIntegrex::WriteCncVar(int32_t index, double value) {
  return WriteFromVariablesBase(index, value);
}

}  // namespace kolvane::interactive
