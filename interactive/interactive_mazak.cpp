#include "interactive/interactive_mazak.h"

namespace kolvane::interactive {

// Defined here so that the class has one home for its virtual table.
CInteractiveMazak::~CInteractiveMazak() = default;

}  // namespace kolvane::interactive
