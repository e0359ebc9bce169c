// The live-update channels of the Okuma, Mazak and Mazak Integrex controllers that
// do not exchange journal files: the correction-program channel of CInteractive
// under each dialect's own name. The updates write the FANUC-style correction
// program into the file the host names; variables can be neither read nor written
// (E_FAIL). The dialects install them when they attach a record (journal files give
// them their file variants, interactive_file_okuma.h and interactive_file_mazak.h).
#pragma once

#include "interactive/interactive.h"

namespace kolvane::interactive {

using CInteractiveOkuma = CInteractive;
using CInteractiveMazak = CInteractive;
using CInteractiveMazakIntegrex = CInteractive;

}  // namespace kolvane::interactive
