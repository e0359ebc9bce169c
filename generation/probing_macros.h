// MakeProbingMacros: writes the probing support macros of a controller's family by
// running the family's Tcl header and template scripts with the macro variable
// contract.
#pragma once

#include <string_view>

#include "platform/com.h"

namespace kolvane::generation {

class CController;

// Runs the scripts for controller's attached record; the strings are the arguments
// of the interface method of the same name. Returns S_OK or the failure.
HRESULT MakeProbingMacros(CController& controller, std::u16string_view macroBase, std::u16string_view settingsBase,
                          std::u16string_view outPath, std::u16string_view loadProbe, std::u16string_view enableProbe,
                          std::u16string_view disableProbe);

}  // namespace kolvane::generation
