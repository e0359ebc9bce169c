#include "dialects/siemens_file.h"

namespace kolvane::dialects {

CSiemensFile::CSiemensFile() { SetLiveUpdateDefault(1); }

HRESULT CSiemensFile::SetMachineDef(LONG* newVal) { return AttachWithFileChannel(newVal); }

}  // namespace kolvane::dialects
