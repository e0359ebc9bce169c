// CSiemens::MakeProbingMacros: the probing macros of the Siemens 840D, written by
// the family's Tcl scripts as for every family, with a contract of its own. The
// macros keep their command block in the array ORV_DATA and their settings in
// ORV_SETTING, so the scripts receive those names as the bases, the ORV_DATA
// offsets below, and no controller position variables.
#include <cstring>
#include <span>
#include <string>

#include "dialects/siemens.h"
#include "generation/probing_macro_variables.h"
#include "generation/probing_macros.h"
#include "scripting/macro_scripts.h"

namespace kolvane::dialects {

using generation::MacroConstant;

namespace {

// Where the Siemens macros keep each value of the command block in ORV_DATA (its
// read-write flag shares the index of the C target, as the macros have it).
constexpr generation::MacroBlockLayout kOrvDataBlock = {
    .readWrite = 10, .synch = 1,      .axisTemp = 2,   .iTemp = 11,     .opcode = 14,     .lastOp = 15,
    .cmdStatus = 16, .units = 17,     .feedrate = 18,  .rotaryFdr = 19, .axisOut = 20,    .iOut = 29,
    .variablesI = 32,
};
constexpr auto kOrvDataOffsets = generation::MacroOffsetsOf(kOrvDataBlock);
// The two ORV_DATA offsets that only these macros have.
constexpr MacroConstant kOrvDataOnlyOffsets[] = {{"MV_INPUTTAG", 42}, {"MV_VAREND", 46}};

// The operation codes of the base contract that these macros do not know, and the
// one they add.
constexpr const char* kCodesLeftOut[] = {"MOVEROT2", "TOOLUPDATE"};
constexpr MacroConstant kOrvOperationCodes[] = {{"INITVARS", 19}};

// The settings the base contract adds at its end (SV_DIAMETERS, SV_PIVOTDISTANCE).
constexpr size_t kBaseOnlySettings = 2;

bool LeftOut(const MacroConstant& code) {
  for (const char* name : kCodesLeftOut)
    if (std::strcmp(code.name, name) == 0) return true;
  return false;
}

}  // namespace

HRESULT CSiemens::MakeProbingMacros(std::u16string_view /*macroBase*/, std::u16string_view /*settingsBase*/,
                                    std::u16string_view outPath, std::u16string_view LoadProbeStr,
                                    std::u16string_view EnableProbeStr, std::u16string_view DisableProbeStr) {
  if (Record() == nullptr) return E_POINTER;
  const machines::MachineDefinition& r = *Record();
  const generation::MacroScriptPaths scripts = generation::MacroScriptPathsFor(MacroScriptFamily(), outPath);

  // Tcl's library is outPath itself; the template chooses its file names in the
  // family's directory.
  return scripting::RunMacroScripts(outPath, scripts.header, scripts.templ, [&](scripting::TclInterpreter& tcl) {
    tcl.SetVar("BALLCENTER", "1");
    generation::SetIdentification(tcl, *this, scripts.dir);
    for (const MacroConstant& code : generation::OperationCodes())
      if (!LeftOut(code)) tcl.SetVar(code.name, code.value);
    generation::SetConstants(tcl, kOrvOperationCodes);
    generation::SetAxisPresence(tcl, *this);
    generation::SetStatusValues(tcl);
    tcl.SetVar("INCHCONV", generation::InchConversion(r));
    tcl.SetVar("MVARSBASE", "ORV_DATA");
    tcl.SetVar("PERSVAR", "ORV_SETTING");
    tcl.SetVar("MACROBASE", scripts.stem);
    generation::SetTableStrings(tcl, r, false);
    generation::SetToolLengthVariables(tcl, r);
    generation::SetProbeStrings(tcl, r, LoadProbeStr, EnableProbeStr, DisableProbeStr);
    const std::span<const MacroConstant> settings = generation::SettingOffsets();
    generation::SetConstants(tcl, settings.first(settings.size() - kBaseOnlySettings));
    generation::SetConstants(tcl, kOrvDataOffsets);
    generation::SetConstants(tcl, kOrvDataOnlyOffsets);
    tcl.SetVar("CURRENT_UNITS", generation::CurrentUnits(r));
    tcl.SetVar("NINTERNAL_VAR", kOrvIntCount);
  });
}

}  // namespace kolvane::dialects
