// CHaas: the Haas control, which runs the FANUC-style macro program of the base
// dialect almost unchanged. The probe-data variables move to the Haas ranges, the
// tool change homes Z first, the tool-length call is simpler, and every DPRNT
// record is followed by a one-second dwell so that the serial printout can finish.
// The support macros are the base's with five lines of their own.
#pragma once

#include "generation/controller.h"

namespace kolvane::dialects {

class CHaas : public generation::CController {
 public:
  // Family "Haas", supported macro families 2, 4 and 64.
  CHaas();

  // Family 64: VariablesBase + 30 to 32 (E_FAIL when that leaves the variable
  // range); any other family: 185, 186, 187.
  HRESULT DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) override;
  // The base text with the Haas lines in the support macros.
  HRESULT DefaultEndProgram(BSTR* pResult) override;
  HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;
  // "G00 G43 H<tool>"; H0 in family 64.
  HRESULT DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) override;
  // Family 2: 556; family 8 or 64: 0; any other: 501.
  HRESULT DefaultProbeRadiusAddress(INT* pVal) override;
  // Family 64: MacroBase + 8 and VariablesBase + 27 (E_FAIL when either leaves the
  // variable range); any other family: 9724 and 179.
  HRESULT DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) override;
  HRESULT DefaultVariablesAddressRange(LONG* pLow, LONG* pHigh) override;
  // Always 4 and 4, whatever is passed in.
  HRESULT DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) override;
  // The base records, each followed by the dwell.
  HRESULT ProgramName(std::u16string_view progname, BSTR* pResult) override;
  // The probe-radius record by family, followed by the dwell (the dwell alone in a
  // family with bit 64). The file names are refused as the base refuses them.
  HRESULT ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) override;
};

}  // namespace kolvane::dialects
