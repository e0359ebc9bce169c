#include "interactive/interactive_serial.h"

namespace kolvane::interactive {

// Defined here so that the class has one home for its virtual table.
CInteractiveSerial::~CInteractiveSerial() = default;

}  // namespace kolvane::interactive
