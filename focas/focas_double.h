// CFocasTest: a FOCAS object without a controller (class "FocasTest").
//
// It keeps 10,000 macro variables in memory and plays the controller's probing
// macro program, one simulation step per status poll (and per read of LastOp), so
// that a host can exercise the online probing protocol without a machine. The
// module hands one shared instance to every creator. Variable numbers outside 0 to
// 9999 fail with E_FAIL; axes-map entries outside 1 to 16 have no position and are
// skipped.
#pragma once

#include <array>

#include "focas/focas.h"

namespace kolvane::focas {

class CFocasTest : public CFocas {
 public:
  static constexpr int kVariables = 10000;
  static constexpr int kPositions = 16;
  static constexpr int kInitialStatus = 128;

  CFocasTest();

  static std::span<const platform::InterfaceEntry> Interfaces() { return FocasInterfaces<CFocasTest>(); }

  // IFocas
  HRESULT STDMETHODCALLTYPE Connect(BSTR connstr) override;
  HRESULT STDMETHODCALLTYPE Disconnect() override;
  HRESULT STDMETHODCALLTYPE GetStatInfo(BSTR* pbstr) override;
  HRESULT STDMETHODCALLTYPE ReadMacroString(SHORT* ppos, BSTR* pbstr) override;
  HRESULT STDMETHODCALLTYPE ReadMacroVariable(INT varnum, INT* pVar) override;
  HRESULT STDMETHODCALLTYPE FanucToDouble(LONG mcr_val, SHORT dec_val, double* pDblVal) override;
  HRESULT STDMETHODCALLTYPE StringToFanuc(BSTR instring, LONG* pmcr_val, SHORT* pdec_val) override;
  HRESULT STDMETHODCALLTYPE ReadMacroVariableDbl(SHORT macNumber, double* pVal) override;
  HRESULT STDMETHODCALLTYPE DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) override;
  HRESULT STDMETHODCALLTYPE WriteMacroVariable(SHORT macNumber, INT val) override;
  HRESULT STDMETHODCALLTYPE WriteMacroVariableDbl(SHORT macNumber, double dval) override;
  HRESULT STDMETHODCALLTYPE StartDownload(SHORT* pStatus) override;
  HRESULT STDMETHODCALLTYPE EndDownload(SHORT* pStatus) override;
  HRESULT STDMETHODCALLTYPE WriteDownloadLine(BSTR line, INT* pcount) override;
  HRESULT STDMETHODCALLTYPE get_ConnectStatus(LONG* pVal) override;

  // IInterfac; SetBaseAddresses, SetAxesMap, InitializeData and the properties
  // are those of CFocas, on the table.
  HRESULT STDMETHODCALLTYPE GetStatus(BSTR ProbeBitString, INT* pVal) override;
  HRESULT STDMETHODCALLTYPE CheckProbeSeated(BSTR ProbeBitString, LONG* pSeated) override;
  HRESULT STDMETHODCALLTYPE ResetCnc() override;
  HRESULT STDMETHODCALLTYPE StopProbe() override;
  HRESULT STDMETHODCALLTYPE SetMoveSpeed(double speed) override;
  HRESULT STDMETHODCALLTYPE SetTouchSpeed(double TouchSpeed) override;
  HRESULT STDMETHODCALLTYPE Move(double x, double y, double z) override;
  HRESULT STDMETHODCALLTYPE MoveRotaryTable(INT axisID, double angle1, INT direction) override;
  HRESULT STDMETHODCALLTYPE MoveWrist(INT Axisid1, double angle1, INT axisid2, double Angle2) override;
  HRESULT STDMETHODCALLTYPE SetRotarySpeed(double AngularSpeed) override;
  HRESULT STDMETHODCALLTYPE Measure(double x, double y, double z) override;
  HRESULT STDMETHODCALLTYPE GetRotaryTablePosition(SHORT axisID, double* Angle) override;
  HRESULT STDMETHODCALLTYPE GetLastHitPosition(double* x, double* y, double* z, double* a, double* b, double* C,
                                               double* U, double* V, double* W) override;
  HRESULT STDMETHODCALLTYPE ResetHitFlag() override;
  HRESULT STDMETHODCALLTYPE GetLastProbingVector(double* I, double* J, double* K) override;
  HRESULT STDMETHODCALLTYPE GetPosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC,
                                        double* pU, double* pV, double* pW) override;
  HRESULT STDMETHODCALLTYPE ReqPosition() override;
  HRESULT STDMETHODCALLTYPE ExitMonitor() override;

 private:
  // One step of the simulated macro program; pVal (may be null) receives the
  // status word. Returns the first failure of its reads and writes.
  HRESULT Step(INT* pVal);
  // Writes the arguments, then opcode into MV_OPCODEI and MV_CMDSTATUS.
  HRESULT WriteCommand(int opcode, std::span<const Argument> arguments);
  double* Entry(int number);
  // The variable of offset from the macro base: nullptr, or E_FAIL, when the base
  // puts it beyond the variable numbers (MacroVariable).
  double* MacroEntry(int offset);
  HRESULT ReadMacroOffset(int offset, INT* pVal);
  HRESULT ReadMacroOffsetDbl(int offset, double* pVal);
  HRESULT WriteMacroOffset(int offset, INT val);
  HRESULT WriteMacroOffsetDbl(int offset, double dval);

  std::array<double, kVariables> table_{};
  int status_ = kInitialStatus;
  int countdown_ = 0;
  bool measuring_ = false;
  std::array<double, kPositions> positions_{};
};

}  // namespace kolvane::focas
