// One machine's definition as the host and the library share it: the fields in
// their fixed order (text, then integers, then reals), each with its initial value.
// The record travels by pointer ("long*" in the interfaces); the library never
// copies or frees a record the host passed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machines/machine_codes.h"
#include "platform/com.h"
#include "platform/text.h"

namespace kolvane::machines {

struct MachineDefinition {
  // Text fields.
  std::u16string MachineName;
  std::u16string ChannelNumber;
  std::u16string ConnectionText;
  std::u16string EnableLookAhead;
  std::u16string DisableLookAhead;
  std::u16string UnlockTable;
  std::u16string UnlockTable2;
  std::u16string LockTable;
  std::u16string LockTable2;
  std::u16string LoadProbeString;
  std::u16string EnableProbeString;
  std::u16string DisableProbeString;
  std::u16string ProbeTriggerString;
  std::u16string ProgramDir;
  std::u16string MoveString;
  std::u16string MoveUnprotectedString;
  std::u16string MoveCWString;
  std::u16string MoveCCWString;
  std::u16string ReqMeasString;
  std::u16string ReqMeasStringXY;
  std::u16string ReqMeasStringZ;
  std::u16string SetXYString;
  std::u16string SetXZString;
  std::u16string SetYZString;
  std::u16string WorkOffsetLocation = u"G54";
  std::u16string WristAxis1 = u"A";
  std::u16string WristAxis2 = u"B";
  std::u16string WristAxis3 = u"C";
  std::u16string WristUnlock1;
  std::u16string WristUnlock2;
  std::u16string WristUnlock3;
  std::u16string WristLock1;
  std::u16string WristLock2;
  std::u16string WristLock3;
  std::u16string AxesMapString = u"XYZABCbbbbbb";
  std::u16string SettingsBase = u"600";
  std::u16string MacroBase = u"7000";
  std::u16string ProgramStartString;
  std::u16string ProgramEndString;
  std::u16string Profile1String = u"ZPLUS";
  std::u16string Profile2String = u"YPLUS";
  std::u16string OfflineProfile1String = u"ZPLUS";
  std::u16string OfflineProfile2String = u"YPLUS";

  // Integer fields.
  int32_t ToolLocation = 1;
  int32_t MachineID = -1;
  int32_t Units = 0;  // 0 inch, 1 millimetre
  int32_t InterfaceType = 8;
  int32_t MachineType = 0;
  int32_t ControllerType = 0;
  int32_t ToolOffsetType = 0;
  int32_t MacroStart = 1000;
  int32_t MacroEnd = 2000;
  int32_t VariablesBase = 100;
  int32_t Reserved1 = 1;  // part of the layout; neither stored nor read
  int32_t RemoveJournal = 0;
  int32_t LineTerminater = 0;
  int32_t RptMeasX = 124;
  int32_t RptMeasY = 125;
  int32_t RptMeasZ = 126;
  int32_t WorkOffsetX = 5221;
  int32_t WorkOffsetY = 5222;
  int32_t WorkOffsetZ = 5223;
  int32_t WorkOffsetA = 5224;
  int32_t WorkOffsetB = 5225;
  int32_t WorkOffsetC = 5226;
  int32_t UnitsMacro = 9724;
  int32_t UnitsAddress = 129;
  int32_t ProbeSizeAddress = 501;
  int32_t TableAxis = 0;
  int32_t Table2Axis = 0;
  int32_t XAddress = 0;
  int32_t YAddress = 0;
  int32_t ZAddress = 0;
  int32_t WristAddress1 = 0;
  int32_t WristAddress2 = 0;
  int32_t WristAddress3 = 0;
  int32_t TableAddress = 0;
  int32_t Table2Address = 0;
  int32_t Status = 0;
  int32_t LeftPrecison = 5;
  int32_t RightPrecision = 4;
  int32_t UseOrvTipCal = 0;
  int32_t NumProbingAxes = 0;
  int32_t MacroType = 4;
  int32_t WearLength = 0;
  int32_t GeomLength = 2000;
  int32_t WearDiameter = 0;
  int32_t GeomDiameter = 0;
  int32_t NumberJoints = 0;
  int32_t NumberTables = 0;
  int32_t HandShake1 = 1134;
  int32_t HandShake2 = 1034;
  int32_t RotabMode = 0;
  int32_t AllowUnprotected = 0;
  int32_t AllowCircular = 0;
  int32_t Reverse1 = 0;
  int32_t Reverse2 = 0;
  int32_t Reverse3 = 0;
  int32_t PercentNeeded = 0;
  int32_t RotabIsIndex = 0;
  int32_t RotabIsManual = 0;
  int32_t EnableInterface = 1;

  // Real fields.
  double MinXLimit = 0.0;
  double MinYLimit = 0.0;
  double MinZLimit = 0.0;
  double MinVLimit = 0.0;
  double MinWLimit = 0.0;
  double MaxXLimit = 0.0;
  double MaxYLimit = 0.0;
  double MaxZLimit = 0.0;
  double MaxVLimit = 0.0;
  double MaxWLimit = 0.0;
  double MaxPositionVelocity = 100.0;
  double MaxPositionVelocityTable = 100.0;
  double UnitsExpected = 0.03937;
  double RotabTable1Increment = 1.0;
  double RotabTable2Increment = 1.0;
  double ReservedReal1 = 0.0;  // part of the layout; neither stored nor read
  double ReservedReal2 = 0.0;
  double ReservedReal3 = 0.0;

  int32_t Reserved2 = 16;  // part of the layout; neither stored nor read
};

// The axes map: for each axis number (machine_codes.h, 0 X ... 8 C) a position.
using AxesMap = std::array<int16_t, kAxisCount>;

// The axes map of a record: for each letter of kAxesMapLetters its 1-based position
// in AxesMapString (first occurrence, exact case, so the "b" fillers never match),
// 0 where it is absent. An empty AxesMapString is first set to "XYZABC" in the
// record. A position beyond the 16-bit range counts as absent.
inline AxesMap BuildAxesMap(MachineDefinition& record) {
  if (record.AxesMapString.empty()) record.AxesMapString = u"XYZABC";
  AxesMap map{};
  for (size_t axis = 0; axis < map.size(); ++axis) {
    const size_t at = record.AxesMapString.find(kAxesMapLetters[axis]);
    map[axis] = (at == std::u16string::npos || at >= 32767) ? int16_t{0} : static_cast<int16_t>(at + 1);
  }
  return map;
}

// Reconciles the record's MacroType with the families a controller supports (bit
// mask): a supported MacroType is kept and returned; otherwise, with a non-zero
// mask, the lowest supported family is written into the record and returned; with
// a zero mask nothing changes and current is returned.
inline int32_t ReconcileMacroType(MachineDefinition& record, int32_t supported, int32_t current) {
  if ((record.MacroType & supported) != 0) return record.MacroType;
  if (supported == 0) return current;
  const uint32_t mask = static_cast<uint32_t>(supported);
  record.MacroType = static_cast<int32_t>(mask & (~mask + 1u));
  return record.MacroType;
}

// The record's MacroBase as the FANUC-style dialects count macros from it: the
// decimal digits after leading white space, read up to the first other character;
// 0 when there are none (also for a sign: "-5" gives 0). Saturates at INT32_MAX.
inline int32_t MacroBaseOf(const MachineDefinition& record) {
  std::u16string_view text = record.MacroBase;
  while (!text.empty() && platform::IsWhiteSpace(text.front())) text.remove_prefix(1);
  if (text.empty() || text.front() < u'0' || text.front() > u'9') return 0;
  return platform::ScanInt(text).value_or(0);
}

// The record behind a "long*" parameter of the interfaces (nullptr stays nullptr).
// LONG is the interfaces' 32-bit "long": int32_t on POSIX, long on Windows.
inline MachineDefinition* RecordFrom(LONG* address) { return reinterpret_cast<MachineDefinition*>(address); }
inline LONG* AddressOf(MachineDefinition* record) { return reinterpret_cast<LONG*>(record); }

}  // namespace kolvane::machines
