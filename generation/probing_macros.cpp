#include "generation/probing_macros.h"

#include <string>

#include "generation/controller.h"
#include "generation/probing_macro_variables.h"
#include "machines/machine_codes.h"
#include "platform/text.h"
#include "scripting/macro_scripts.h"

namespace kolvane::generation {

HRESULT MakeProbingMacros(CController& controller, std::u16string_view macroBase, std::u16string_view settingsBase,
                          std::u16string_view outPath, std::u16string_view loadProbe, std::u16string_view enableProbe,
                          std::u16string_view disableProbe) {
  const machines::MachineDefinition* record = controller.Record();
  if (record == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *record;

  const std::u16string family = controller.FamilyName();
  const std::u16string stem = u"Kestrow" + family;
  const std::u16string dir = std::u16string(outPath) + family + u"/";
  const std::u16string header = dir + stem + u"Header.tcl";
  const std::u16string templ = dir + stem + u".tcl";
  std::u16string fileName;
  if (r.ControllerType == machines::kControllerOkuma)
    fileName = platform::ToUpper(dir + stem + u".SSB");
  else if (r.ControllerType == machines::kControllerMazak || r.ControllerType == machines::kControllerMazakIntegrex)
    fileName = dir;
  else
    fileName = dir + stem + u".cnc";

  return scripting::RunMacroScripts(dir, header, templ, [&](scripting::TclInterpreter& tcl) {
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
