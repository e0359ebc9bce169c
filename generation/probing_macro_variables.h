// The variable groups of the probing-macro contract: the global Tcl variables that
// MakeProbingMacros defines before it runs a family's header and template scripts.
// Each group is set by one function (or is one table), so that a macro generator
// with a contract of its own (the Siemens one) sets the groups it shares, in its
// own order, and its own variables between them. Every value is a string; numbers
// are written with "%d". None of these functions fails; without an interpreter
// (Tcl not loaded) they set nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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
// twelve TEMP, MV_VARIABLESI.
std::span<const MacroConstant> MacroOffsets();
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
