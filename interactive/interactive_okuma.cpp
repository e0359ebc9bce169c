#include "interactive/interactive_okuma.h"

namespace kolvane::interactive {

// Defined here so that the class has one home for its virtual table.
CInteractiveOkuma::~CInteractiveOkuma() = default;

}  // namespace kolvane::interactive
