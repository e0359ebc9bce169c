#include "interactive/interactive_mazak_integrex.h"

namespace kolvane::interactive {

// Defined here so that the class has one home for its virtual table.
CInteractiveMazakIntegrex::~CInteractiveMazakIntegrex() = default;

}  // namespace kolvane::interactive
