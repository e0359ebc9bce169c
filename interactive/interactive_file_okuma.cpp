#include "interactive/interactive_file_okuma.h"

namespace kolvane::interactive {

HRESULT CInteractiveFileOkuma::ReadCncVar(int32_t index, double* value) {
  return ReadFromVariablesBase(index, value, kReplyPolls);
}

HRESULT CInteractiveFileOkuma::WriteCncVar(int32_t index, double value) {
  return WriteFromVariablesBase(index, value);
}

}  // namespace kolvane::interactive
