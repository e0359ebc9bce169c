#include "dialects/siemens_enet.h"

namespace kolvane::dialects {

CSiemensEnet::CSiemensEnet() {
  SetMacroFamilies(kExternal);
  SetLiveUpdateDefault(1);
}

HRESULT CSiemensEnet::SetMachineDef(LONG* newVal) { return AttachWithFileChannel(newVal); }

}  // namespace kolvane::dialects
