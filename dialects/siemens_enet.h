// CSiemensEnet: the Siemens 840D on a network link (InterfaceType 2). It generates
// as CSiemens in macro family 64 only, and exchanges its live updates as request
// files (CInteractiveFile).
#pragma once

#include "dialects/siemens.h"

namespace kolvane::dialects {

class CSiemensEnet : public CSiemens {
 public:
  // Macro family 64 only, live update on.
  CSiemensEnet();

  // E_POINTER for a null record, before anything is created; otherwise the file
  // channel (when there is none yet), then the base attach, whose result it returns.
  HRESULT SetMachineDef(LONG* newVal) override;
};

}  // namespace kolvane::dialects
