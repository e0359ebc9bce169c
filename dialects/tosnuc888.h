// CTosnuc888: the Tosnuc 888 control. Controller variables are V<n>, set with
// "[SV,...]" statements; results go to the host as output statements on channel 1,
// "[OT,1(<text>)V<n>,45,...]", each literal text followed by the variable whose value
// it prints (V0,1 after a text alone). Probing is single-axis only: Measure writes
// a G200 positioning block and the G201 template with its axis and direction filled
// in. Work offsets are H901 to H999, five variables each from V3001 on; the name
// that DefaultWorkOffsetName receives is kept (the dialect text) for
// DefaultWorkOffset. Corrections are written as Tosnuc programs
// (CInteractiveTosnuc888).
#pragma once

#include "generation/controller.h"

namespace kolvane::dialects {

class CTosnuc888 : public generation::CController {
 public:
  CTosnuc888();

  // E_POINTER for a null record, before anything is created. Installs the
  // correction-program channel when there is none yet, then attaches as the base
  // does and returns the base's result.
  HRESULT SetMachineDef(LONG* newVal) override;

  HRESULT DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) override;  // 4000, 4001, 4002
  HRESULT DefaultProbeRadiusAddress(INT* pVal) override;                      // 4402
  HRESULT get_ProbingAxes(LONG* pVal) override;                               // 4
  HRESULT DefaultInchMMTest(BSTR* pResult) override;                          // "" (no units test)
  // Units macro 0, units address 1, expected 1.0 (millimetre) or 0.0.
  HRESULT DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) override;
  // prgid without blanks at both ends.
  HRESULT DefaultProgId(std::u16string_view prgid, BSTR* pResult) override;
  HRESULT DefaultWorkOffsetString(BSTR* pResult) override;  // ""
  // "G57<wofn>" for an H offset, else "<wofn>"; keeps the name (upper case, trimmed)
  // for DefaultWorkOffset. A name with a line break is refused and nothing is kept.
  HRESULT DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult) override;
  // Record 7 with the three variables of the kept H901 to H999; "" for another name.
  HRESULT DefaultWorkOffset(BSTR* pResult) override;
  // "T<tool + 10000>", "M06", "G43H<tool>"; E_FAIL when the T word leaves the range.
  HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;
  HRESULT DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) override;  // ""
  HRESULT DefaultEnableProbe(BSTR* pResult) override;                                                    // ""
  HRESULT DefaultDisableProbe(BSTR* pResult) override;                                                   // ""
  // No 3-D or XY measurement: E_NOTIMPL.
  HRESULT DefaultMeasurePointBCTP(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTPXY(BSTR* pResult) override;
  HRESULT DefaultMeasurePointBCTPZ(BSTR* pResult) override;       // "G201Z%zR%rQ1F%f"
  HRESULT DefaultProtectedBCMoveXYZ(BSTR* pMove) override;        // "G01X%xY%yZ%zF%v"
  // "G0<A|B|C>%.4f": A for 0, B for 1, C for any other axis code (as the table axes
  // of the record read); the angle is the template's one number.
  HRESULT DefaultMoveRotary(INT axisID, BSTR* pResult) override;
  // Label N9999, the end record on the file interface, the probe-off and end texts.
  HRESULT DefaultEndProgram(BSTR* pResult) override;
  HRESULT DefaultExecuteEnd(BSTR* pResult) override;  // records 3 and 9
  // Single-axis measurement only (E_FAIL for any other mode).
  HRESULT Measure(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit,
                  double retract, INT measType, BSTR* pResult) override;
  // The name, "( PROGRAM <name without its first character> )", the comment (made
  // safe, trimmed, left out when empty) and the modal block. A name that would end
  // its comment or add a block is refused.
  HRESULT ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) override;
  // Record 1 always in pieces: code, id and units letter first, then the
  // hexadecimal name in pieces of 16; "(START)" first on the file interface.
  HRESULT ProgramName(std::u16string_view progname, BSTR* pResult) override;
  HRESULT Evaluate(LONG high, LONG low, BSTR* pResult) override;
  HRESULT AlignmentID(INT high, INT low, BSTR* pResult) override;
  // Records 11 and 12 with the fixed text "P T"; the file names are not written.
  HRESULT ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) override;
  HRESULT OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) override;
  // Record 20 as one comment (Comment); a prompt that would end its literal text is
  // refused.
  HRESULT PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) override;
  // The centre words are the centre's own coordinates.
  HRESULT CircularMove(ULONG cAxes, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed,
                       BSTR* pResult) override;
  HRESULT DropIsNeeded(LONG* pVal) override;    // 1
  HRESULT PointReturnType(INT* pVal) override;  // 2
};

}  // namespace kolvane::dialects
