// CMazak: the dialect of Mazak controls programmed in EIA/ISO with custom macros.
// It keeps the FANUC-style program of the base (G65 calls, # variables, DPRNT
// records) and changes it in four respects: the probing macros are numbered from
// the record's MacroBase; the program's start and end shake hands with a collector
// agent on the host side through the handshake variables HandShake1 and
// HandShake2; rotary tables move by macro calls; and the stored-point record takes
// the table angles from the variables after RptMeasZ. What it shares with
// CMazakIntegrex is in mazak_family.h.
#pragma once

#include "generation/controller.h"

namespace kolvane::dialects {

class CMazak : public generation::CController {
 public:
  CMazak();

  // ---- Default operations ----
  HRESULT DefaultMeasurePointBCTP(BSTR* pResult) override;
  // The handshake start, or an empty text without the handshake.
  HRESULT DefaultProgramSetup(BSTR* pResult) override;
  // The tool change, the probing macro MB + 9, the update-pending variable cleared.
  HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;
  // Empty: the probing macros apply the tool offset.
  HRESULT DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) override;
  HRESULT DefaultDisableProbe(BSTR* pResult) override;
  HRESULT DefaultEnableProbe(BSTR* pResult) override;
  HRESULT DefaultInchMMTest(BSTR* pResult) override;
  HRESULT DefaultWorkOffsetString(BSTR* pResult) override;
  HRESULT DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) override;
  HRESULT DefaultInterfaceConnection(BSTR* pConnect) override;
  // Keeps counts of at least 3 each that sum to 6, 7 or 8; else 4 and 4
  // (millimetre) or 3 and 5 (inch).
  HRESULT DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) override;
  // The handshake end (the agent applies a pending offset update), then M30.
  HRESULT DefaultProgramFinish(BSTR* pResult) override;

  // ---- Attach ----
  // The Mazak's own channels only: a "#f:" connection gives the correction-program
  // channel CInteractiveMazak (replacing any channel); otherwise, without a channel
  // yet, journal files give CInteractiveFileMazak and anything else
  // CInteractiveMazak with its serial device.
  HRESULT SetMachineDef(LONG* newVal) override;
  // The probing macros as the base writes them, with the scripts' directory alone
  // as FILENAME (the template script names the files in it).
  HRESULT MakeProbingMacros(std::u16string_view macroBase, std::u16string_view settingsBase,
                            std::u16string_view outPath, std::u16string_view LoadProbeStr,
                            std::u16string_view EnableProbeStr, std::u16string_view DisableProbeStr) override;

  // ---- Generation operations ----
  // Record 10 with both table fields; ends an edge measurement as the base does.
  HRESULT OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) override;
  // Table 1 by the macro MB + 3, the angle as given.
  HRESULT MoveTable(double a, double f, BSTR* pbstr) override;
  // t 0 is MoveTable; any other t moves table 2 by the macro MB + 20.
  HRESULT MoveTables(double a, double f, INT t, BSTR* pbstr) override;
  HRESULT WaitLocalVariableZero(LONG varnum, BSTR* pVal) override;
  HRESULT DropIsNeeded(LONG* pVal) override;
  HRESULT MeasureIntoPartNeeded(LONG* pVal) override;
  HRESULT PointReturnType(INT* pVal) override;
};

}  // namespace kolvane::dialects
