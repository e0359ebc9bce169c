// CAcramatic950: the Acramatic 950 control. Results go back to the host as print
// statements "(PRT,=\"...\")", values embedded as ";[expression]:9.4;" fields; a
// record too long for one statement goes as pieces 97 and 98. The measurement
// templates call the probing subroutine L222, which DefaultEndProgram defines after
// the end of the main program. Corrections are written as Acramatic 950 programs
// (CInteractiveAcramatic950).
#pragma once

#include "dialects/acramatic.h"

namespace kolvane::dialects {

class CAcramatic950 : public CAcramatic {
 public:
  CAcramatic950();

  // E_POINTER for a null record, before anything is created. Installs the
  // correction-program channel when there is none yet, then attaches as the base
  // does and returns the base's result.
  HRESULT SetMachineDef(LONG* newVal) override;

  HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;  // "M06T<tool>"
  HRESULT DefaultDisableProbe(BSTR* pResult) override;               // "M52", "M2"
  // The current work offset of X, Y and Z into T1 to T3, then record 7.
  HRESULT DefaultWorkOffset(BSTR* pResult) override;
  // Label Q9999, the probe-off and end texts, then the probing subroutine L222.
  HRESULT DefaultEndProgram(BSTR* pResult) override;
  // Record 1 with the hexadecimal name, in pieces of 48 when it is longer.
  HRESULT ProgramName(std::u16string_view progname, BSTR* pResult) override;
  // The tip radius into T1, record 11, and record 12 as pieces 97 and 98 (the names
  // hexadecimal).
  HRESULT ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) override;
  HRESULT OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) override;
  // Record 20 shown as one message (Comment); a prompt that would end the record's
  // quoted text is refused.
  HRESULT PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) override;
};

}  // namespace kolvane::dialects
