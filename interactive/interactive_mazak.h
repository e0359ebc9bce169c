// CInteractiveMazak: the live-update channel of Mazak controllers that do not exchange
// journal files: the correction-program channel of CInteractive under the
// dialect's own name. The updates write the FANUC-style correction program into the
// file the host names; variables can be neither read nor written (E_FAIL).
// CMazak installs it when it attaches a record (journal files give it the file
// variant instead).
#pragma once

#include "interactive/interactive.h"

namespace kolvane::interactive {

class CInteractiveMazak : public CInteractive {
 public:
  using CInteractive::CInteractive;
  ~CInteractiveMazak() override;
};

}  // namespace kolvane::interactive
