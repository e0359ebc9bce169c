// The variable groups of the probing-macro contract: the global Tcl variables that
// MakeProbingMacros defines before it runs a family's header and template scripts.
// Each group is set by one function (or is one table), so that a macro generator
// with a contract of its own (a dialect's) sets the groups it shares, in its
// own order, and its own variables between them. Every value is a string; numbers
// are written with "%d". None of these functions fails; without an interpreter
// (Tcl not loaded) they set nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "focas/macro_block.h"
#include "machines/machine_codes.h"
#include "machines/machine_definition.h"
#include "scripting/tcl_interpreter.h"

namespace kolvane::generation {

class CController;

// A named number of the contract.
struct MacroConstant {
  const char* name;
  int32_t value;
};

// The operation codes that the FOCAS link writes into MV_OPCODEI (PROBEENABLE 0 to
// RESULTRECEIVED 18, MOVEROT2 20), in the order the base contract sets them.
std::span<const MacroConstant> OperationCodes();
// The setting offsets from PERSVAR, in the base order: SV_NAXIS ... SV_2NDPROBEDELAY,
// then SV_DIAMETERS and SV_PIVOTDISTANCE last (a contract without those two takes
// the first SettingOffsets().size() - 2).
std::span<const MacroConstant> SettingOffsets();
// The macro-variable offsets from MVARSBASE: MV_READWRITE, MV_OPCODEI, MV_SYNCH,
// MV_LASTOP, MV_CMDSTATUS, MV_UNITS, MV_FEEDRATE, MV_ROTARYFDR, the twelve OUT, the
// twelve TEMP, MV_VARIABLESI, as the FOCAS command block lays them out
// (MacroOffsetsOf(kFocasMacroBlock)).
std::span<const MacroConstant> MacroOffsets();

// Where a macro command block keeps each value, as offsets from its base. The
// FANUC-style macros use the FOCAS block (focas/macro_block.h); a family whose
// macros keep the same values elsewhere (an array of the control's) has a layout
// of its own and the same names.
struct MacroBlockLayout {
  int32_t readWrite;   // MV_READWRITE
  int32_t synch;       // MV_SYNCH
  int32_t axisTemp;    // MV_XTEMP; the nine axes X ... C follow in axes-map order
  int32_t iTemp;       // MV_ITEMP; MV_JTEMP, MV_KTEMP follow
  int32_t opcode;      // MV_OPCODEI
  int32_t lastOp;      // MV_LASTOP
  int32_t cmdStatus;   // MV_CMDSTATUS
  int32_t units;       // MV_UNITS
  int32_t feedrate;    // MV_FEEDRATE
  int32_t rotaryFdr;   // MV_ROTARYFDR
  int32_t axisOut;     // MV_XOUT; the nine axes follow
  int32_t iOut;        // MV_IOUT; MV_JOUT, MV_KOUT follow
  int32_t variablesI;  // MV_VARIABLESI
};

inline constexpr MacroBlockLayout kFocasMacroBlock = {
    focas::kMvReadWrite, focas::kMvSynch, focas::kMvAxisTemp, focas::kMvITemp,   focas::kMvOpcodei,
    focas::kMvLastOp,    focas::kMvCmdStatus, focas::kMvUnits, focas::kMvFeedrate, focas::kMvRotaryFdr,
    focas::kMvAxisOut,   focas::kMvIOut,  focas::kMvVariablesI,
};

inline constexpr size_t kMacroOffsetCount = 33;

// The macro-variable offsets of a block laid out as layout, named and in the
// order of MacroOffsets().
constexpr std::array<MacroConstant, kMacroOffsetCount> MacroOffsetsOf(const MacroBlockLayout& layout) {
  constexpr const char* kAxisNames[][2] = {{"MV_XOUT", "MV_XTEMP"}, {"MV_YOUT", "MV_YTEMP"}, {"MV_ZOUT", "MV_ZTEMP"},
                                           {"MV_UOUT", "MV_UTEMP"}, {"MV_VOUT", "MV_VTEMP"}, {"MV_WOUT", "MV_WTEMP"},
                                           {"MV_AOUT", "MV_ATEMP"}, {"MV_BOUT", "MV_BTEMP"}, {"MV_COUT", "MV_CTEMP"}};
  constexpr const char* kIjkNames[][2] = {
      {"MV_IOUT", "MV_ITEMP"}, {"MV_JOUT", "MV_JTEMP"}, {"MV_KOUT", "MV_KTEMP"}};
  std::array<MacroConstant, kMacroOffsetCount> table{};
  size_t n = 0;
  table[n++] = {"MV_READWRITE", layout.readWrite};
  table[n++] = {"MV_OPCODEI", layout.opcode};
  table[n++] = {"MV_SYNCH", layout.synch};
  table[n++] = {"MV_LASTOP", layout.lastOp};
  table[n++] = {"MV_CMDSTATUS", layout.cmdStatus};
  table[n++] = {"MV_UNITS", layout.units};
  table[n++] = {"MV_FEEDRATE", layout.feedrate};
  table[n++] = {"MV_ROTARYFDR", layout.rotaryFdr};
  for (int32_t pass = 0; pass < 2; ++pass) {  // the OUT variables, then the TEMP ones
    const int32_t axes = pass == 0 ? layout.axisOut : layout.axisTemp;
    const int32_t ijk = pass == 0 ? layout.iOut : layout.iTemp;
    for (int32_t axis = 0; axis < machines::kAxisCount; ++axis) table[n++] = {kAxisNames[axis][pass], axes + axis};
    for (int32_t i = 0; i < 3; ++i) table[n++] = {kIjkNames[i][pass], ijk + i};
  }
  table[n++] = {"MV_VARIABLESI", layout.variablesI};
  return table;
}
// The twelve offsets of the Okuma macros, OKUMA_X 40 to OKUMA_SYNCH 51.
std::span<const MacroConstant> OkumaOffsets();

// Sets every constant of table, in its order.
void SetConstants(scripting::TclInterpreter& tcl, std::span<const MacroConstant> table);

// FILENAME (fileName), CONTROLNAME (the family name), MACHINENAME, MACHINEID of the
// controller's record, which must be attached.
void SetIdentification(scripting::TclInterpreter& tcl, const CController& controller, std::u16string_view fileName);

// The controller position variables: HIT (5060), POS (5000), MAC (5020), WORK
// (5040) groups, each X, Y, Z, A, B, C, the base plus the axis's map position.
void SetPositionVariables(scripting::TclInterpreter& tcl, const CController& controller);

// HAVEAXIS_X ... HAVEAXIS_C, the nine axes in map order: the map position, 0 when
// the machine lacks the axis.
void SetAxisPresence(scripting::TclInterpreter& tcl, const CController& controller);

// DATAPRESENT "1", POINTNOTFOUND "76", PATHOBSTRUCTED "75", UNDEFERROR "199", then
// the four ERRSTG texts of the host.
void SetStatusValues(scripting::TclInterpreter& tcl);

// The values of INCHCONV ("1.0" when UnitsExpected is exactly 1.0, else "25.4")
// and of CURRENT_UNITS ("1.0" when Units is not 0, else "0.03937").
const char* InchConversion(const machines::MachineDefinition& record);
const char* CurrentUnits(const machines::MachineDefinition& record);

// ROTUNLOCKSTRING, ROTLOCKSTRING, and with secondTable ROTUNLOCKSTRING2,
// ROTLOCKSTRING2: the record's unlock and lock texts of the tables.
void SetTableStrings(scripting::TclInterpreter& tcl, const machines::MachineDefinition& record, bool secondTable);

// TOOLOFFSETTYPE, GEOMLENGTH, WEARLENGTH of the record.
void SetToolLengthVariables(scripting::TclInterpreter& tcl, const machines::MachineDefinition& record);

// LOADPROBE, ENABLEPROBE, DISABLEPROBE: each argument when given (a view with
// data, as a non-null BSTR gives, also when empty), else the record's string.
void SetProbeStrings(scripting::TclInterpreter& tcl, const machines::MachineDefinition& record,
                     std::u16string_view loadProbe, std::u16string_view enableProbe,
                     std::u16string_view disableProbe);

// WRIST1UNLOCKSTRING, WRIST1LOCKSTRING ... WRIST3LOCKSTRING of the record.
void SetWristStrings(scripting::TclInterpreter& tcl, const machines::MachineDefinition& record);

// ROTAXIS, ROTINDEX, ROTVAR for the first table (TableAddress, TableAxis), then
// ROTAXIS2, ROTINDEX2, ROTVAR2 for the second: "~", 0, 0 without a table address;
// else the axis letter A, B or C (table axis 0, 1, other), its map position and 1,
// 2 or 3. The controller's record must be attached.
void SetRotaryTables(scripting::TclInterpreter& tcl, const CController& controller);

}  // namespace kolvane::generation
