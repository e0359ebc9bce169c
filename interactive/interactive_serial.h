// CInteractiveSerial: the channel of a machine reached over a serial line. The
// controller keeps the device name it derives from ConnectionText (SerialDevice);
// the channel itself is the correction-program channel of CInteractive: the
// updates write the program into the file the host names, and variables can be
// neither read nor written (E_FAIL).
#pragma once

#include "interactive/interactive.h"

namespace kolvane::interactive {

class CInteractiveSerial : public CInteractive {
 public:
  using CInteractive::CInteractive;
  ~CInteractiveSerial() override;
};

}  // namespace kolvane::interactive
