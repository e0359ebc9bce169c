// MakeProbingMacros: writes the probing support macros of a controller's family by
// running the family's Tcl header and template scripts with the macro variable
// contract, set group by group (probing_macro_variables.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/com.h"

namespace kolvane::generation {

class CController;

// Where a family's probing-macro scripts are: with T the family name, the stem
// "Kestrow" + T, the directory outPath + T + "/", in it the header stem +
// "Header.tcl" and the template stem + ".tcl".
struct MacroScriptPaths {
  std::u16string stem, dir, header, templ;
};
MacroScriptPaths MacroScriptPathsFor(std::u16string_view family, std::u16string_view outPath);

// The output file that the scripts are told (FILENAME), from the scripts' paths. A
// dialect whose scripts write another file passes its own to MakeProbingMacros.
using MacroOutputFile = std::u16string (*)(const MacroScriptPaths& scripts);
// The base's: the directory, the stem and ".cnc".
std::u16string CncMacroFile(const MacroScriptPaths& scripts);

// Runs the scripts for controller's attached record; the strings are the arguments
// of the interface method of the same name. A probe string whose view has no data
// (a null BSTR) is absent and the record's string is used; an empty but present
// one replaces it with the empty text.
//
// With T the macro-script family and D = outPath + T + "/", the scripts are
// D + "Kestrow" + T + "Header.tcl" and D + "Kestrow" + T + ".tcl", D is
// "tcl_library" and outputFile names FILENAME. Returns E_POINTER without a record, E_FAIL without Tcl (no
// message) or when Tcl_Init or the header script fails (after a message), and
// S_OK once the header script ran, whatever the template script does.
HRESULT MakeProbingMacros(CController& controller, std::u16string_view macroBase, std::u16string_view settingsBase,
                          std::u16string_view outPath, std::u16string_view loadProbe, std::u16string_view enableProbe,
                          std::u16string_view disableProbe, MacroOutputFile outputFile = &CncMacroFile);

}  // namespace kolvane::generation
