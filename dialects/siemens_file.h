// CSiemensFile: the Siemens 840D on any link but the network one. It generates as
// CSiemens in macro families 4, 32 and 64, and exchanges its live updates as
// request files (CInteractiveFile).
#pragma once

#include "dialects/siemens.h"

namespace kolvane::dialects {

class CSiemensFile : public CSiemens {
 public:
  // The families of CSiemens, live update on.
  CSiemensFile();

  // E_POINTER for a null record, before anything is created; otherwise the file
  // channel (when there is none yet), then the base attach, whose result it returns.
  HRESULT SetMachineDef(LONG* newVal) override;
};

}  // namespace kolvane::dialects
