/*
 * Defines the global Tcl variables that the probing-macro scripts read, one group per function,
 * from constant tables, the controller's axes map and its machine record. Named numbers sit in
 * tables and reach the interpreter through SetConstants; names that belong to an axis are put
 * together from a prefix and the axis letter, with a number that rests on the axis's map position.
 * The functions keep no state of their own and share only the interpreter they write to, so the
 * caller chooses the groups and their order.
 */
#include "generation/probing_macro_variables.h"

#include <string>

#include "focas/macro_block.h"
#include "generation/controller.h"
#include "machines/machine_codes.h"
#include "scripting/macro_scripts.h"

namespace kolvane::generation {

namespace {

using scripting::TclInterpreter;

// Operation codes that the FOCAS link writes into MV_OPCODEI, in the order the
// scripts receive them.
constexpr MacroConstant kOperationCodes[] = {
    {"PROBEENABLE", focas::kOpProbeEnable},
    {"PROBEDISABLE", focas::kOpProbeDisable},
    {"MOVE", focas::kOpMove},
    {"MOVEROT", focas::kOpMoveRotaryTable},
    {"MOVEROT2", focas::kOpMoveRotaryTable2},
    {"UNLOCKROT", focas::kOpUnlockRotary},
    {"LOCKROT", focas::kOpLockRotary},
    {"MOVEWRIST", focas::kOpMoveWrist},
    {"PROBE", focas::kOpMeasure},
    {"UNITS", focas::kOpUnits},
    {"SETDEFAULTS", focas::kOpSetDefaults},
    {"TOOLUPDATE", focas::kOpToolUpdate},
    {"ERROR", focas::kOpError},
    {"GETPOS", focas::kOpReqPosition},
    {"OPMSG", focas::kOpOperatorMessage},
    {"SENDPRBCAL", focas::kOpSendProbeCalibration},
    {"END", focas::kOpExitMonitor},
    {"MONITOR", focas::kOpMonitor},
    {"MOVETOABS", focas::kOpMoveToAbsolute},
    {"PROBETOMACH", focas::kOpProbeToMachine},
    {"RESULTRECEIVED", focas::kOpResultReceived},
};

// Offsets from the settings base (PERSVAR).
constexpr MacroConstant kSettingOffsets[] = {
    {"SV_NAXIS", focas::kSvNAxis},
    {"SV_INPZ", focas::kSvInpZ},
    {"SV_INPZA", focas::kSvInpZA},
    {"SV_TWOHITS", focas::kSvTwoHits},
    {"SV_BACKOFFDIST", focas::kSvBackoffDist},
    {"SV_PROBINGSPD", focas::kSvProbingSpd},
    {"SV_ROTARYFDR", focas::kSvRotaryFdr},
    {"SV_SLOWPROBINGSPD", focas::kSvSlowProbingSpd},
    {"SV_TOOLLENGTH", focas::kSvToolLength},
    {"SV_IAMSET", focas::kSvIAmSet},
    {"SV_2NDPROBEDELAY", focas::kSv2ndProbeDelay},
    {"SV_DIAMETERS", focas::kSvDiameters},
    {"SV_PIVOTDISTANCE", focas::kSvPivotDistance},
};

// Offsets from the macro-variable base (MVARSBASE).
constexpr auto kMacroOffsets = MacroOffsetsOf(kFocasMacroBlock);

// Offsets of the Okuma macros.
constexpr MacroConstant kOkumaOffsets[] = {
    {"OKUMA_X", 40},           {"OKUMA_Y", 41},           {"OKUMA_Z", 42},
    {"OKUMA_TABLE1", 43},      {"OKUMA_TABLE2", 44},      {"OKUMA_TWOHITS_CHECK", 45},
    {"OKUMA_PROBING_SPEED", 46}, {"OKUMA_BACKOFF_DIST", 47}, {"OKUMA_SLOW_PROBE_SPEED", 48},
    {"OKUMA_ROTARY_SPEED", 49}, {"OKUMA_PROBE_DELAY", 50}, {"OKUMA_SYNCH", 51},
};

// Controller position variables: group base + the axis's axes-map entry.
struct PositionGroup {
  const char* prefix;
  // Map position 0 stands for a missing axis, so the number of a present axis lies above this
  // base.
  int32_t base;
};
constexpr PositionGroup kPositionGroups[] = {{"HIT", focas::kHitPositionVariable},
                                            {"POS", focas::kPositionVariable},
                                            {"MAC", focas::kMachinePositionVariable},
                                            {"WORK", focas::kWorkPositionVariable}};

// The name prefix followed by the letter of axis.
std::string AxisVariable(const char* prefix, size_t axis) {
  // The letter becomes a string of one character first, because adding a char to a const char*
  // would move the pointer instead of joining text.
  return prefix + std::string(1, static_cast<char>(machines::AxisLetter(axis)));
}

// One rotary-table group: ROTAXIS, ROTINDEX, ROTVAR (with suffix "" or "2").
void SetRotaryTable(TclInterpreter& tcl, const CController& controller, int32_t address, int32_t tableAxis,
                    const std::string& suffix) {
  // These values stand when the table has no address. They are still written below, since Tcl
  // raises an error when a script reads a variable that was never set.
  const char* letter = "~";
  int32_t index = 0, var = 0;
  if (address != 0) {
    switch (tableAxis) {
      case 0: letter = "A", index = controller.AxisPosition(machines::kAxisA), var = 1; break;
      case 1: letter = "B", index = controller.AxisPosition(machines::kAxisB), var = 2; break;
      // Catches every table axis other than 0 and 1, negative values included. The letter and
      // ROTVAR depend on the table axis alone, so they are set even when the map position is 0.
      default: letter = "C", index = controller.AxisPosition(machines::kAxisC), var = 3; break;
    }
  }
  // The joined name is a temporary that lives until the end of the statement, long enough for the
  // call to read its c_str().
  tcl.SetVar(("ROTAXIS" + suffix).c_str(), letter);
  tcl.SetVar(("ROTINDEX" + suffix).c_str(), index);
  tcl.SetVar(("ROTVAR" + suffix).c_str(), var);
}

}  // namespace

// The four spans view constant tables with static storage, so a caller may keep them; their
// element order is the order in which SetConstants defines the variables.
std::span<const MacroConstant> OperationCodes() { return kOperationCodes; }
std::span<const MacroConstant> SettingOffsets() { return kSettingOffsets; }
std::span<const MacroConstant> MacroOffsets() { return kMacroOffsets; }
std::span<const MacroConstant> OkumaOffsets() { return kOkumaOffsets; }

void SetConstants(TclInterpreter& tcl, std::span<const MacroConstant> table) {
  // A name that occurs twice, or was set by an earlier group, ends with the value set last.
  for (const MacroConstant& c : table) tcl.SetVar(c.name, c.value);
}

void SetIdentification(TclInterpreter& tcl, const CController& controller, std::u16string_view fileName) {
  // Dereferenced without a test: the caller must have checked the record, as MakeProbingMacros
  // does before it runs any script.
  const machines::MachineDefinition& r = *controller.Record();
  tcl.SetVar("FILENAME", fileName);
  tcl.SetVar("CONTROLNAME", controller.FamilyName());
  tcl.SetVar("MACHINENAME", r.MachineName);
  tcl.SetVar("MACHINEID", r.MachineID);
}

void SetPositionVariables(TclInterpreter& tcl, const CController& controller) {
  for (const PositionGroup& group : kPositionGroups)
    for (machines::Axis axis : machines::kOffsetAxes)
      tcl.SetVar(AxisVariable(group.prefix, axis).c_str(), group.base + controller.AxisPosition(axis));
}

void SetAxisPresence(TclInterpreter& tcl, const CController& controller) {
  // Walks all axis indexes up to kAxisCount, not only the kOffsetAxes of the position groups, so
  // U, V and W get a presence variable though they have no position variable.
  for (size_t axis = 0; axis < machines::kAxisCount; ++axis)
    tcl.SetVar(AxisVariable("HAVEAXIS_", axis).c_str(), static_cast<int32_t>(controller.AxisPosition(axis)));
}

void SetStatusValues(TclInterpreter& tcl) {
  tcl.SetVar("DATAPRESENT", "1");
  tcl.SetVar("POINTNOTFOUND", "76");
  tcl.SetVar("PATHOBSTRUCTED", "75");
  tcl.SetVar("UNDEFERROR", "199");
  scripting::SetHostErrorTexts(tcl);
}

const char* InchConversion(const machines::MachineDefinition& record) {
  // An exact comparison: a value merely close to 1.0 gives "25.4". The result is a string literal,
  // so the caller has nothing to free.
  return record.UnitsExpected == 1.0 ? "1.0" : "25.4";
}

// Reads Units, whereas InchConversion reads UnitsExpected, so the two answers are independent:
// Units 0 with UnitsExpected 1.0 gives "0.03937" here and "1.0" there.
const char* CurrentUnits(const machines::MachineDefinition& record) { return record.Units != 0 ? "1.0" : "0.03937"; }

void SetTableStrings(TclInterpreter& tcl, const machines::MachineDefinition& record, bool secondTable) {
  tcl.SetVar("ROTUNLOCKSTRING", record.UnlockTable);
  tcl.SetVar("ROTLOCKSTRING", record.LockTable);
  // Without a second table the two variables below are left as they were, not set to empty text,
  // so the scripts of such a contract must not count on them.
  if (!secondTable) return;
  tcl.SetVar("ROTUNLOCKSTRING2", record.UnlockTable2);
  tcl.SetVar("ROTLOCKSTRING2", record.LockTable2);
}

void SetToolLengthVariables(TclInterpreter& tcl, const machines::MachineDefinition& record) {
  tcl.SetVar("TOOLOFFSETTYPE", record.ToolOffsetType);
  tcl.SetVar("GEOMLENGTH", record.GeomLength);
  tcl.SetVar("WEARLENGTH", record.WearLength);
}

void SetProbeStrings(TclInterpreter& tcl, const machines::MachineDefinition& record, std::u16string_view loadProbe,
                     std::u16string_view enableProbe, std::u16string_view disableProbe) {
  // An argument whose view has no data is absent (a null BSTR); the record's string stands.
  auto given = [](std::u16string_view argument, const std::u16string& fromRecord) {
    // The test is on the data pointer, not the length: u"" has data and yields empty text, while a
    // default-made view falls back to the record. The record's string is taken by reference
    // because the returned view points into it; a copy would be gone before SetVar reads it.
    return argument.data() != nullptr ? argument : std::u16string_view(fromRecord);
  };
  tcl.SetVar("LOADPROBE", given(loadProbe, record.LoadProbeString));
  tcl.SetVar("ENABLEPROBE", given(enableProbe, record.EnableProbeString));
  tcl.SetVar("DISABLEPROBE", given(disableProbe, record.DisableProbeString));
}

void SetWristStrings(TclInterpreter& tcl, const machines::MachineDefinition& record) {
  tcl.SetVar("WRIST1UNLOCKSTRING", record.WristUnlock1);
  tcl.SetVar("WRIST1LOCKSTRING", record.WristLock1);
  tcl.SetVar("WRIST2UNLOCKSTRING", record.WristUnlock2);
  tcl.SetVar("WRIST2LOCKSTRING", record.WristLock2);
  tcl.SetVar("WRIST3UNLOCKSTRING", record.WristUnlock3);
  tcl.SetVar("WRIST3LOCKSTRING", record.WristLock3);
}

void SetRotaryTables(TclInterpreter& tcl, const CController& controller) {
  const machines::MachineDefinition& r = *controller.Record();
  SetRotaryTable(tcl, controller, r.TableAddress, r.TableAxis, "");
  // The second table does not depend on the first. Without an address it still gets "~", 0 and 0
  // under the names ending in 2.
  SetRotaryTable(tcl, controller, r.Table2Address, r.Table2Axis, "2");
}

}  // namespace kolvane::generation
