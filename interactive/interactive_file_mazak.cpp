#include "interactive/interactive_file_mazak.h"

namespace kolvane::interactive {

HRESULT CInteractiveFileMazak::ReadCncVar(int32_t index, double* value) {
  return ReadFromVariablesBase(index, value, kLongReplyPolls);
}

HRESULT CInteractiveFileMazak::WriteCncVar(int32_t index, double value) {
  return WriteFromVariablesBase(index, value);
}

}  // namespace kolvane::interactive
