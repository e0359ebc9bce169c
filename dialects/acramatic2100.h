// CSiemensA2100: the Acramatic 2100 control. Its statements are parenthesised
// commands, its labels, variables and system values stand in square brackets, and
// every result record is one write statement "(<output command>,\"<record>\\n\\r\")"
// with values embedded as ";[expression]:9.4;" fields. The output command follows
// the interface: "COM,\"<serial device>\"" on a serial line, "WTF" into the file
// DATA.TXT on the file interface. Corrections are written as Acramatic 2100
// programs (CInteractiveSiemensA2100). CSiemensA2100PI is the network variant.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialects/acramatic.h"

namespace kolvane::dialects {

class CSiemensA2100 : public CAcramatic {
 public:
  CSiemensA2100();

  // E_POINTER for a null record, before anything is created. Installs the
  // correction-program channel when there is none yet, attaches as the base does
  // and chooses the output command for the record's interface, so that records
  // written before the first ProgramName are complete. Returns the base's result.
  HRESULT SetMachineDef(LONG* newVal) override;

  HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;  // "M6T<tool>"
  HRESULT DefaultDisableProbe(BSTR* pResult) override;               // ""
  // The current work offset of X, Y and Z into #DX to #DZ, then record 7.
  HRESULT DefaultWorkOffset(BSTR* pResult) override;
  // The jump over the alarm block, the alarm with record 15, the end label, the
  // file lines of the file interface, the probe-off and end texts.
  HRESULT DefaultEndProgram(BSTR* pResult) override;
  // Chooses the output command again and writes record 1 with the name as passed
  // (backslashes doubled), after "(FIL,\"DATA.TXT\")" on the file interface. A name
  // that would end the quoted text is refused.
  HRESULT ProgramName(std::u16string_view progname, BSTR* pResult) override;
  // The tip radius into #TIPRAD, records 11 and 12 (names as passed, backslashes
  // doubled; names that would end the quoted text are refused).
  HRESULT ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) override;
  // Record 10 with the probed position, four decimals in millimetres, five in inches.
  HRESULT OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) override;
  // Record 20 shown as one message (Comment); a prompt that would end the record's
  // quoted text is refused.
  HRESULT PromptTraceField(std::u16string_view prompt, LONG high, LONG low, BSTR* pResult) override;
  // The work-offset variables by datum row ("H<n>").
  HRESULT WorkOffsetAddresses(std::u16string_view WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa, LONG* wb,
                              LONG* wc) override;

  // The command part of the result records.
  const std::u16string& OutputCommand() const { return outputCommand_; }

 protected:
  // The network variant: its output command is outputCommand from construction on
  // and never changes.
  explicit CSiemensA2100(std::u16string outputCommand);

  // The lines before and after the alarm block of DefaultEndProgram, with the
  // labels spelt with labelPrefix: the jump over the alarm, the alarm label, the
  // alarm with record 15, the end label.
  std::u16string AlarmBlock(std::u16string_view labelPrefix) const;
  // ProbeRadiusID's lines with the cycle parameters of cycle; nullopt (after the
  // user's message) when a name is refused. Needs a record.
  std::optional<std::u16string> ProbeRadiusLines(std::u16string_view prbfile, std::u16string_view tipfile,
                                                 int32_t cycle) const;

 private:
  // The plain variant's output command for the attached record's interface; names
  // the serial device on a serial line.
  void ChooseOutputCommand();
  // Records are written with command from now on.
  void SetOutputCommand(std::u16string command);

  std::u16string outputCommand_;
  bool followsInterface_ = true;  // the plain variant: chosen on attach and by ProgramName
};

}  // namespace kolvane::dialects
