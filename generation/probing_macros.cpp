#include "generation/probing_macros.h"

#include <string>

#include "generation/controller.h"
#include "generation/probing_macro_variables.h"
#include "scripting/macro_scripts.h"

namespace kolvane::generation {

MacroScriptPaths MacroScriptPathsFor(std::u16string_view family, std::u16string_view outPath) {
  MacroScriptPaths paths;
  paths.stem = u"Kestrow" + std::u16string(family);
  paths.dir = std::u16string(outPath) + std::u16string(family) + u"/";
  paths.header = paths.dir + paths.stem + u"Header.tcl";
  paths.templ = paths.dir + paths.stem + u".tcl";
  return paths;
}

std::u16string CncMacroFile(const MacroScriptPaths& scripts) { return scripts.dir + scripts.stem + u".cnc"; }

HRESULT MakeProbingMacros(CController& controller, std::u16string_view macroBase, std::u16string_view settingsBase,
                          std::u16string_view outPath, std::u16string_view loadProbe, std::u16string_view enableProbe,
                          std::u16string_view disableProbe, MacroOutputFile outputFile) {
  const machines::MachineDefinition* record = controller.Record();
  if (record == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *record;

  const MacroScriptPaths scripts = MacroScriptPathsFor(controller.MacroScriptFamily(), outPath);
  const std::u16string fileName = outputFile(scripts);

  return scripting::RunMacroScripts(scripts.dir, scripts.header, scripts.templ, [&](scripting::TclInterpreter& tcl) {
    SetIdentification(tcl, controller, fileName);
    SetConstants(tcl, OperationCodes());
    SetPositionVariables(tcl, controller);
    SetAxisPresence(tcl, controller);
    SetStatusValues(tcl);
    tcl.SetVar("INCHCONV", InchConversion(r));
    tcl.SetVar("MVARSBASE", r.VariablesBase);
    tcl.SetVar("PERSVAR", settingsBase);
    tcl.SetVar("MACROBASE", macroBase);
    SetTableStrings(tcl, r, true);
    SetToolLengthVariables(tcl, r);
    SetProbeStrings(tcl, r, loadProbe, enableProbe, disableProbe);
    SetWristStrings(tcl, r);
    SetConstants(tcl, SettingOffsets());
    SetConstants(tcl, MacroOffsets());
    tcl.SetVar("CURRENT_UNITS", CurrentUnits(r));
    tcl.SetVar("TOOLNUM", r.ToolLocation);
    SetRotaryTables(tcl, controller);
    SetConstants(tcl, OkumaOffsets());
  });
}

}  // namespace kolvane::generation
