// COkuma: the dialect of Okuma controls (OSP user-task programming). Probing calls
// the probing subprograms on the control (CALL O with the subprogram's number and
// named arguments), numbered from the record's MacroBase; working values travel in
// the common variables VS40 to VS51. Result records are not printed with DPRNT but
// put together with PUT statements and written with WRITE, to the result file
// MD1:MEAS.DAT (file C) on a machine that exchanges journal files, to device 1
// otherwise. After the program has measured, it waits for the host's answer file
// MD1:A.TXT and runs the offset-update program OCNCU.
//
// Operations that read MacroBase read it as "%d" does; a MacroBase without a number,
// or a subprogram number beyond the 32-bit range, gives E_FAIL and no text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "generation/controller.h"

namespace kolvane::dialects {

class COkuma : public generation::CController {
 public:
  COkuma();

  // ---- Default operations ----
  HRESULT DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) override;
  HRESULT DefaultEndProgram(BSTR* pResult) override;
  HRESULT DefaultExecuteEnd(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTP(BSTR* pResult) override;
  // E_NOTIMPL: the control has no two-dimensional hit (null output).
  HRESULT DefaultMeasurePointBCTPXY(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTPZ(BSTR* pResult) override;
  // The program id as the host wrote it, without white space at its ends; one
  // holding a line break is refused (it would add a block).
  HRESULT DefaultProgId(std::u16string_view prgid, BSTR* pResult) override;
  HRESULT DefaultProgramSetup(BSTR* pResult) override;
  // Skips the tool change when the probe is already in the spindle (VTLCN).
  HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;
  HRESULT DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) override;
  HRESULT DefaultDisableProbe(BSTR* pResult) override;
  HRESULT DefaultEnableProbe(BSTR* pResult) override;
  HRESULT DefaultInchMMTest(BSTR* pResult) override;
  HRESULT DefaultWorkOffsetString(BSTR* pResult) override;
  // Keeps the name, trimmed and upper-cased, as the current work-offset name; a
  // fixture offset "Hn" is selected with G15. A name holding a line break is
  // refused and changes nothing.
  HRESULT DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult) override;
  HRESULT DefaultProtectedBCMoveXYZ(BSTR* pMove) override;
  HRESULT DefaultProbeRadiusAddress(INT* pVal) override;
  // For a current work-offset name "Hn" (n > 0) the work-offset record of fixture
  // offset n, which FixtureOffsetNumber then holds; otherwise an empty text (and
  // FixtureOffsetNumber 0 after an "H" without a positive number).
  HRESULT DefaultWorkOffset(BSTR* pResult) override;
  HRESULT DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) override;
  HRESULT DefaultInterfaceConnection(BSTR* pConnect) override;
  // Keeps counts of at least 3 each that sum to 6, 7 or 8; else 5 and 3
  // (millimetre) or 4 and 4 (inch).
  HRESULT DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) override;
  // The offset-update handshake: when anything was measured (VS51), poll the host's
  // answer file A.TXT every half second until it holds 1, then CALL OCNCU.
  HRESULT DefaultProgramFinish(BSTR* pResult) override;

  // ---- Attach and properties ----
  // The Okuma's own channels only: a "#f:" connection gives the correction-program
  // channel CInteractiveOkuma (replacing any channel); otherwise, without a channel
  // yet, journal files give CInteractiveFileOkuma and anything else
  // CInteractiveOkuma with its serial device.
  HRESULT SetMachineDef(LONG* newVal) override;
  HRESULT get_ProbingAxes(LONG* pVal) override;
  // The probing macros as the base writes them, with the directory, the stem and
  // ".SSB", all upper-cased, as FILENAME.
  HRESULT MakeProbingMacros(std::u16string_view macroBase, std::u16string_view settingsBase,
                            std::u16string_view outPath, std::u16string_view LoadProbeStr,
                            std::u16string_view EnableProbeStr, std::u16string_view DisableProbeStr) override;

  // ---- Generation operations ----
  // The program name, then the trimmed comment in parentheses when there is one.
  HRESULT ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) override;
  // Record 1, hex-encoded, in continuation records of eight digits each.
  HRESULT ProgramName(std::u16string_view progname, BSTR* pResult) override;
  HRESULT ProgramNumber(INT macronum, BSTR* pResult) override;
  HRESULT Evaluate(LONG high, LONG low, BSTR* pResult) override;
  HRESULT AlignmentID(INT high, INT low, BSTR* pResult) override;
  HRESULT ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) override;
  // Record 10. With probing axes the coordinate of the last single-axis hit (and
  // the first table's angle) is recomputed from the actual position first. Ends an
  // edge measurement as the base does.
  HRESULT OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) override;
  // The base's block with I, J (or K) holding the absolute centre.
  HRESULT CircularMove(ULONG cAxes, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed,
                       BSTR* pResult) override;
  // Table 1 for t below 1, table 2 for t of 1 or more (the angle is normalised into
  // that table's limits): CALL of the table's subprogram between its unlock and
  // lock texts. E_FAIL for a table the machine lacks or an angle outside the limits.
  HRESULT MoveTables(double a, double f, INT t, BSTR* pbstr) override;
  // Counts the synchronisation variable VS51 up; varnum is not used.
  HRESULT IncrLocalVariable(LONG varnum, BSTR* pVal) override;
  HRESULT WaitLocalVariableZero(LONG varnum, BSTR* pVal) override;
  HRESULT DropIsNeeded(LONG* pVal) override;
  HRESULT PointReturnType(INT* pVal) override;
  // measType % 4 is the kind, measType / 4 the axis, which MeasureAxis keeps in
  // every case: kind 1 is the single-axis hit (target variables, then the
  // ReqMeasStringZ template for the axis), kind 3 the base Measure, kinds 0 and 2
  // (and negative kinds) E_FAIL.
  HRESULT Measure(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit,
                  double retract, INT measType, BSTR* pResult) override;
  // Record 20, every line of it a comment of its own. A prompt that the PUT text
  // or the comment cannot hold (a quote, a closing parenthesis, a line break) is
  // refused.
  HRESULT PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) override;

  // The axis code (0 X, 1 Y, 2 Z) of the last Measure, -1 before the first.
  int32_t MeasureAxis() const { return measureAxis_; }
  // The fixture offset n selected by the last DefaultWorkOffset, 0 when none.
  int32_t FixtureOffsetNumber() const { return fixtureOffsetNumber_; }

 private:
  // "WRITE C" to the result file in journal-file mode, "WRITE 1" to device 1.
  std::u16string_view WriteStatement() const;
  bool WritesResultFile() const;
  // The first PUT of a record: its code and the MachineID, with a separating blank.
  std::u16string RecordHead(int32_t code) const;
  // The record of code with the high and low numbers of a program element.
  HRESULT ElementRecord(int32_t code, int64_t high, int64_t low, BSTR* pResult);
  // The template of a subprogram called with a position and feed, "CALL O<n> PX=%X
  // PY=%Y PZ=%Z PF=%F", n being MacroBase + program.
  HRESULT PositionCallTemplate(int32_t program, BSTR* pResult) const;
  // The single-axis hit of Measure (kind 1).
  std::u16string SingleAxisHit(double x, double y, double z, double speed, int32_t axis) const;

  int32_t measureAxis_ = -1;
  int32_t fixtureOffsetNumber_ = 0;
};

}  // namespace kolvane::dialects
