// CMazakIntegrex: the Mazak dialect for Integrex mill-turn machines. It writes what
// CMazak writes (mazak_family.h) and adds the head and spindle selection of two-head
// machines, which it reads from the selection file "Integrex.txt" in its working
// directory each time an operation needs it:
//
// - the file is present: it could be opened;
// - head select mode: its first line, trimmed, is "1";
// - machine selected: its second line, trimmed, is the record's MachineName (case
//   and all).
//
// A missing or unreadable file, or a missing line, makes the facts false; it is no
// error. The Integrex has one rotary table, whose angle it normalises and keeps
// (LastTableAngle) for the measurements that follow, and moves its wrist by macro.
#pragma once

#include <filesystem>

#include "generation/controller.h"

namespace kolvane::dialects {

class CMazakIntegrex : public generation::CController {
 public:
  // workingDirectory holds the selection file; empty means the current directory.
  explicit CMazakIntegrex(std::filesystem::path workingDirectory = {});

  // ---- Default operations ----
  HRESULT DefaultMeasurePointBCTP(BSTR* pResult) override;
  // The head start block (head select mode), the probing macro MB + 9, then the
  // handshake start (the probing flag 2 when the machine is selected).
  HRESULT DefaultProgramSetup(BSTR* pResult) override;
  // The head block (M902 spindle selection for the selected machine, M901 when the
  // file is present), then the tool change; no macro call.
  HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;
  // Empty: the probing macros apply the tool offset.
  HRESULT DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) override;
  HRESULT DefaultDisableProbe(BSTR* pResult) override;
  HRESULT DefaultEnableProbe(BSTR* pResult) override;
  HRESULT DefaultInchMMTest(BSTR* pResult) override;
  HRESULT DefaultWorkOffsetString(BSTR* pResult) override;
  HRESULT DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) override;
  HRESULT DefaultInterfaceConnection(BSTR* pConnect) override;
  // As CMazak: 4 and 4 (millimetre) or 3 and 5 (inch) unless 6 to 8 digits.
  HRESULT DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) override;
  // The handshake end, the lower-head block in head select mode, then M30.
  HRESULT DefaultProgramFinish(BSTR* pResult) override;

  // ---- Attach ----
  // As CMazak, with CInteractiveMazakIntegrex and CInteractiveFileMazakIntegrex.
  HRESULT SetMachineDef(LONG* newVal) override;
  // The probing macros as the base writes them, with the scripts' directory alone
  // as FILENAME (the template script names the files in it).
  HRESULT MakeProbingMacros(std::u16string_view macroBase, std::u16string_view settingsBase,
                            std::u16string_view outPath, std::u16string_view LoadProbeStr,
                            std::u16string_view EnableProbeStr, std::u16string_view DisableProbeStr) override;

  // ---- Generation operations ----
  // "<n>".
  HRESULT ProgramNumber(INT macronum, BSTR* pResult) override;
  // Record 10 with the first table's field; the second is always "*0".
  HRESULT OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) override;
  // The wrist's first joint to b by the macro MB + 6; a is not used.
  HRESULT MoveWrist(double a, double b, BSTR* pbstr) override;
  // Table 1 by the macro MB + 3 after the angle is normalised into its limits; the
  // normalised angle becomes LastTableAngle. E_FAIL (nothing kept) outside them.
  HRESULT MoveTable(double a, double f, BSTR* pbstr) override;
  // t 0 is MoveTable; the Integrex has no second table (E_FAIL).
  HRESULT MoveTables(double a, double f, INT t, BSTR* pbstr) override;
  HRESULT WaitLocalVariableZero(LONG varnum, BSTR* pVal) override;
  HRESULT DropIsNeeded(LONG* pVal) override;
  HRESULT MeasureIntoPartNeeded(LONG* pVal) override;
  HRESULT PointReturnType(INT* pVal) override;
  // With a table (TableAddress > 0) the base measurement follows a line that puts
  // LastTableAngle into RptMeasZ + 1; a failing base measurement fails alone.
  HRESULT Measure(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit,
                  double retract, INT measType, BSTR* pResult) override;

  // The normalised angle of the last table move, 0.0 before the first.
  double LastTableAngle() const { return lastTableAngle_; }

 private:
  struct Selection {
    bool filePresent = false;
    bool headSelectMode = false;
    bool machineSelected = false;
  };
  // The facts of the selection file as it is now. Needs a record.
  Selection ReadSelection() const;
  // The probing flag of the selected head (2) or of any other (1).
  static int32_t ProbingFlag(const Selection& selection);

  std::filesystem::path workingDirectory_;
  double lastTableAngle_ = 0.0;
};

}  // namespace kolvane::dialects
