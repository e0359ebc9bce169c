#include "generation/probing_macros.h"

namespace kolvane::generation {

// Placeholder until the macro generation lands: no scripts can be run.
HRESULT MakeProbingMacros(CController&, std::u16string_view, std::u16string_view, std::u16string_view,
                          std::u16string_view, std::u16string_view, std::u16string_view) {
  return E_FAIL;
}

}  // namespace kolvane::generation
