#include "generation/probing_macros.h"

#include <cwctype>
#include <span>
#include <string>

#include "focas/macro_block.h"
#include "generation/controller.h"
#include "scripting/macro_scripts.h"

namespace kolvane::generation {

namespace {

using scripting::TclInterpreter;

struct Constant {
  const char* name;
  int32_t value;
};

// Operation codes that the FOCAS link writes into MV_OPCODEI, in the order the
// scripts receive them.
constexpr Constant kOperationCodes[] = {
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
constexpr Constant kSettingOffsets[] = {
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
constexpr Constant kMacroOffsets[] = {
    {"MV_READWRITE", focas::kMvReadWrite},
    {"MV_OPCODEI", focas::kMvOpcodei},
    {"MV_SYNCH", focas::kMvSynch},
    {"MV_LASTOP", focas::kMvLastOp},
    {"MV_CMDSTATUS", focas::kMvCmdStatus},
    {"MV_UNITS", focas::kMvUnits},
    {"MV_FEEDRATE", focas::kMvFeedrate},
    {"MV_ROTARYFDR", focas::kMvRotaryFdr},
    {"MV_XOUT", focas::kMvAxisOut + focas::kAxisX},
    {"MV_YOUT", focas::kMvAxisOut + focas::kAxisY},
    {"MV_ZOUT", focas::kMvAxisOut + focas::kAxisZ},
    {"MV_UOUT", focas::kMvAxisOut + focas::kAxisU},
    {"MV_VOUT", focas::kMvAxisOut + focas::kAxisV},
    {"MV_WOUT", focas::kMvAxisOut + focas::kAxisW},
    {"MV_AOUT", focas::kMvAxisOut + focas::kAxisA},
    {"MV_BOUT", focas::kMvAxisOut + focas::kAxisB},
    {"MV_COUT", focas::kMvAxisOut + focas::kAxisC},
    {"MV_IOUT", focas::kMvIOut},
    {"MV_JOUT", focas::kMvIOut + 1},
    {"MV_KOUT", focas::kMvIOut + 2},
    {"MV_XTEMP", focas::kMvAxisTemp + focas::kAxisX},
    {"MV_YTEMP", focas::kMvAxisTemp + focas::kAxisY},
    {"MV_ZTEMP", focas::kMvAxisTemp + focas::kAxisZ},
    {"MV_UTEMP", focas::kMvAxisTemp + focas::kAxisU},
    {"MV_VTEMP", focas::kMvAxisTemp + focas::kAxisV},
    {"MV_WTEMP", focas::kMvAxisTemp + focas::kAxisW},
    {"MV_ATEMP", focas::kMvAxisTemp + focas::kAxisA},
    {"MV_BTEMP", focas::kMvAxisTemp + focas::kAxisB},
    {"MV_CTEMP", focas::kMvAxisTemp + focas::kAxisC},
    {"MV_ITEMP", focas::kMvITemp},
    {"MV_JTEMP", focas::kMvITemp + 1},
    {"MV_KTEMP", focas::kMvITemp + 2},
    {"MV_VARIABLESI", focas::kMvVariablesI},
};

// Offsets of the Okuma macros.
constexpr Constant kOkumaOffsets[] = {
    {"OKUMA_X", 40},           {"OKUMA_Y", 41},           {"OKUMA_Z", 42},
    {"OKUMA_TABLE1", 43},      {"OKUMA_TABLE2", 44},      {"OKUMA_TWOHITS_CHECK", 45},
    {"OKUMA_PROBING_SPEED", 46}, {"OKUMA_BACKOFF_DIST", 47}, {"OKUMA_SLOW_PROBE_SPEED", 48},
    {"OKUMA_ROTARY_SPEED", 49}, {"OKUMA_PROBE_DELAY", 50}, {"OKUMA_SYNCH", 51},
};

// Controller position variables: group base + the axis's axes-map entry.
struct PositionGroup {
  const char* prefix;
  int32_t base;
};
constexpr PositionGroup kPositionGroups[] = {{"HIT", focas::kHitPositionVariable},
                                            {"POS", focas::kPositionVariable},
                                            {"MAC", focas::kMachinePositionVariable},
                                            {"WORK", focas::kWorkPositionVariable}};
// The axes of those groups: X Y Z A B C (axis numbers of the axes map).
constexpr struct {
  char letter;
  size_t axis;
} kPositionAxes[] = {{'X', 0}, {'Y', 1}, {'Z', 2}, {'A', 6}, {'B', 7}, {'C', 8}};

constexpr int32_t kControllerTypeMazak = 14;
constexpr int32_t kControllerTypeMazakIntegrex = 15;
constexpr int32_t kControllerTypeOkuma = 17;

void SetAll(TclInterpreter& tcl, std::span<const Constant> constants) {
  for (const Constant& c : constants) tcl.SetVar(c.name, c.value);
}

// The probe string of an argument, or the record's when the argument is absent.
std::u16string_view Given(std::u16string_view argument, const std::u16string& fromRecord) {
  return argument.data() != nullptr ? argument : std::u16string_view(fromRecord);
}

// One rotary-table group: ROTAXIS, ROTINDEX, ROTVAR (with suffix "" or "2").
void SetRotaryTable(TclInterpreter& tcl, const CController& controller, int32_t address, int32_t tableAxis,
                    const std::string& suffix) {
  const char* letter = "~";
  int32_t index = 0, var = 0;
  if (address != 0) {
    switch (tableAxis) {
      case 0: letter = "A", index = controller.AxisPosition(6), var = 1; break;
      case 1: letter = "B", index = controller.AxisPosition(7), var = 2; break;
      default: letter = "C", index = controller.AxisPosition(8), var = 3; break;
    }
  }
  tcl.SetVar(("ROTAXIS" + suffix).c_str(), letter);
  tcl.SetVar(("ROTINDEX" + suffix).c_str(), index);
  tcl.SetVar(("ROTVAR" + suffix).c_str(), var);
}

std::u16string UpperCase(std::u16string text) {
  for (char16_t& c : text)
    if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
  return text;
}

}  // namespace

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
  if (r.ControllerType == kControllerTypeOkuma)
    fileName = UpperCase(dir + stem + u".SSB");
  else if (r.ControllerType == kControllerTypeMazak || r.ControllerType == kControllerTypeMazakIntegrex)
    fileName = dir;
  else
    fileName = dir + stem + u".cnc";

  return scripting::RunMacroScripts(dir, header, templ, [&](TclInterpreter& tcl) {
    tcl.SetVar("FILENAME", fileName);
    tcl.SetVar("CONTROLNAME", family);
    tcl.SetVar("MACHINENAME", r.MachineName);
    tcl.SetVar("MACHINEID", r.MachineID);
    SetAll(tcl, kOperationCodes);
    for (const PositionGroup& group : kPositionGroups)
      for (const auto& a : kPositionAxes)
        tcl.SetVar((group.prefix + std::string(1, a.letter)).c_str(), group.base + controller.AxisPosition(a.axis));
    for (size_t axis = 0; axis < kAxisCount; ++axis)
      tcl.SetVar((std::string("HAVEAXIS_") + static_cast<char>(machines::kAxesMapLetters[axis])).c_str(),
                 static_cast<int32_t>(controller.AxisPosition(axis)));
    tcl.SetVar("DATAPRESENT", "1");
    tcl.SetVar("POINTNOTFOUND", "76");
    tcl.SetVar("PATHOBSTRUCTED", "75");
    tcl.SetVar("UNDEFERROR", "199");
    scripting::SetHostErrorTexts(tcl);
    tcl.SetVar("INCHCONV", r.UnitsExpected == 1.0 ? "1.0" : "25.4");
    tcl.SetVar("MVARSBASE", r.VariablesBase);
    tcl.SetVar("PERSVAR", settingsBase);
    tcl.SetVar("MACROBASE", macroBase);
    tcl.SetVar("ROTUNLOCKSTRING", r.UnlockTable);
    tcl.SetVar("ROTLOCKSTRING", r.LockTable);
    tcl.SetVar("ROTUNLOCKSTRING2", r.UnlockTable2);
    tcl.SetVar("ROTLOCKSTRING2", r.LockTable2);
    tcl.SetVar("TOOLOFFSETTYPE", r.ToolOffsetType);
    tcl.SetVar("GEOMLENGTH", r.GeomLength);
    tcl.SetVar("WEARLENGTH", r.WearLength);
    tcl.SetVar("LOADPROBE", Given(loadProbe, r.LoadProbeString));
    tcl.SetVar("ENABLEPROBE", Given(enableProbe, r.EnableProbeString));
    tcl.SetVar("DISABLEPROBE", Given(disableProbe, r.DisableProbeString));
    tcl.SetVar("WRIST1UNLOCKSTRING", r.WristUnlock1);
    tcl.SetVar("WRIST1LOCKSTRING", r.WristLock1);
    tcl.SetVar("WRIST2UNLOCKSTRING", r.WristUnlock2);
    tcl.SetVar("WRIST2LOCKSTRING", r.WristLock2);
    tcl.SetVar("WRIST3UNLOCKSTRING", r.WristUnlock3);
    tcl.SetVar("WRIST3LOCKSTRING", r.WristLock3);
    SetAll(tcl, kSettingOffsets);
    SetAll(tcl, kMacroOffsets);
    tcl.SetVar("CURRENT_UNITS", r.Units != 0 ? "1.0" : "0.03937");
    tcl.SetVar("TOOLNUM", r.ToolLocation);
    SetRotaryTable(tcl, controller, r.TableAddress, r.TableAxis, "");
    SetRotaryTable(tcl, controller, r.Table2Address, r.Table2Axis, "2");
    SetAll(tcl, kOkumaOffsets);
  });
}

}  // namespace kolvane::generation
