// CHeidenhain: the dialect of Heidenhain TNC controls programmed in DIN/ISO. The
// generated program computes nothing itself: each probing step loads Q parameters
// and calls a support program in SupportPath on the control ("%<path><name>").
// Results are printed by FN 16 F-PRINT into TNC:\ORVANT\RESULTS.A through a format
// file that this dialect writes; that file and a small header program travel inside
// the generated text as side-file blocks ("$$<name>" opens one, "$<line>" is one of
// its lines, "$~" closes it), which the host writes out into BasePath.
//
// The text that links the operations of one program lives in the process-wide
// HeidenhainProgramState. Options come from CNC_HEID.INI in the working directory
// (the current directory by default): OFFLINE, BASE_PATH, NO_M2, and the tool
// columns of the channel.
//
// The channel is a CInteractiveHeidenhain (a CInteractiveFile when the record's
// MachineType is 16), which takes the host's TableTransfer object that SetChannel
// passes, whether it comes before or after the channel.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "generation/controller.h"

namespace kolvane::dialects {

// Where the support programs lie on the control (it does not follow BasePath).
inline constexpr std::u16string_view kHeidenhainSupportPath = u"TNC:\\ORVANT\\HELPERS\\";
inline constexpr std::u16string_view kHeidenhainDefaultBasePath = u"TNC:\\ORVANT\\";
// The machine type whose controllers exchange request files instead of tables.
inline constexpr int32_t kHeidenhainJournalMachineType = 16;

class CHeidenhain : public generation::CController {
 public:
  // Reads CNC_HEID.INI in workingDirectory (the current directory when empty); the
  // channel's local table files go there too.
  explicit CHeidenhain(std::filesystem::path workingDirectory = {});

  const std::u16string& BasePath() const { return basePath_; }
  int32_t OfflineFlag() const { return offline_; }
  int32_t EmitM2() const { return emitM2_; }
  const std::filesystem::path& WorkingDirectory() const { return directory_; }

  // ---- Default operations ----
  HRESULT DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) override;
  HRESULT DefaultEndProgram(BSTR* pResult) override;
  HRESULT DefaultExecuteEnd(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTP(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTPXY(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTPZ(BSTR* pResult) override;
  HRESULT DefaultProgId(std::u16string_view prgid, BSTR* pResult) override;
  HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;
  HRESULT DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) override;
  HRESULT DefaultDisableProbe(BSTR* pResult) override;
  HRESULT DefaultEnableProbe(BSTR* pResult) override;
  HRESULT DefaultInchMMTest(BSTR* pResult) override;
  HRESULT DefaultWorkOffsetString(BSTR* pResult) override;
  HRESULT DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult) override;
  HRESULT DefaultProtectedBCMoveXYZ(BSTR* pMove) override;
  HRESULT DefaultProbeRadiusAddress(INT* pVal) override;
  HRESULT DefaultWorkOffset(BSTR* pResult) override;
  HRESULT DefaultUnprotectedBCMoveXYZ(BSTR* pMove) override;
  HRESULT DefaultCWCircularBCMoveXYZ(BSTR* pMove) override;
  HRESULT DefaultCCWCircularBCMoveXYZ(BSTR* pMove) override;
  HRESULT DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) override;

  // ---- Attach and accessors ----
  HRESULT SetMachineDef(LONG* newVal) override;
  HRESULT SetChannel(LONG* newVal) override;
  HRESULT get_ProbingAxes(LONG* pVal) override;

  // ---- Generation operations ----
  HRESULT ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) override;
  HRESULT ProgramName(std::u16string_view progname, BSTR* pResult) override;
  HRESULT ProgramNumber(INT macronum, BSTR* pResult) override;
  HRESULT Evaluate(LONG high, LONG low, BSTR* pResult) override;
  HRESULT AlignmentID(INT high, INT low, BSTR* pResult) override;
  HRESULT ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) override;
  HRESULT Comment(std::u16string_view comment, BSTR* pResult) override;
  HRESULT OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) override;
  HRESULT CircularMove(ULONG cAxes, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed,
                       BSTR* pResult) override;
  HRESULT WorkOffsetAddresses(std::u16string_view WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa, LONG* wb,
                              LONG* wc) override;
  HRESULT SetLocalVariable(LONG varnum, double varval, BSTR* pVal) override;
  HRESULT IncrLocalVariable(LONG varnum, BSTR* pVal) override;
  HRESULT WaitLocalVariableZero(LONG varnum, BSTR* pVal) override;
  HRESULT DropIsNeeded(LONG* pVal) override;
  HRESULT MeasureIntoPartNeeded(LONG* pVal) override;
  HRESULT PointReturnType(INT* pVal) override;
  HRESULT PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) override;

 private:
  // Gives the host's transfer object (if SetChannel passed one) to the channel when
  // it is a Heidenhain channel.
  void HandTransferToChannel();
  bool Millimetres() const;

  std::u16string basePath_{kHeidenhainDefaultBasePath};
  int32_t offline_ = 0;
  int32_t emitM2_ = 1;
  std::filesystem::path directory_;
};

}  // namespace kolvane::dialects
