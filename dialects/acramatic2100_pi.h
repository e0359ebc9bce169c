// CSiemensA2100PI: the Acramatic 2100 on the network. Its records go with "WTF"
// into the journal file that its ProgramHeader opens, and Evaluate, AlignmentID and
// ProbeRadiusID hand over to the host after their record: they call the
// synchronisation subroutine, which DefaultEndProgram defines, and set the
// synchronisation variable (VariablesBase + 10) to their record code; the
// subroutine waits while that variable is above 0 and then copies the probed
// position into VariablesBase + 12 to 14.
//
// The variable prefix is written in front of the number of each of these variables
// and the label prefix in front of each label of DefaultEndProgram. Defaults: "#"
// (so each variable is spelt "[#110]", as the inherited wait loop spells it) and "_"
// (so the alarm label is "[_6666]", the label the inherited measurement templates
// jump to).
#pragma once

#include <optional>
#include <string>

#include "dialects/acramatic2100.h"

namespace kolvane::dialects {

class CSiemensA2100PI : public CSiemensA2100 {
 public:
  CSiemensA2100PI();

  // The alarm block, the journal's close, the synchronisation subroutine (its wait
  // loop takes the next label), the end text. E_FAIL when a synchronisation
  // variable leaves the variable range (no label is taken).
  HRESULT DefaultEndProgram(BSTR* pResult) override;
  // The plain header, the journal file opened and the two synchronisation
  // variables cleared. E_FAIL when they leave the variable range.
  HRESULT ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment, BSTR* pResult) override;
  // Record 1 with the hexadecimal name; the output command stays "WTF".
  HRESULT ProgramName(std::u16string_view progname, BSTR* pResult) override;
  // Each: the record, then the synchronisation with its record code (6 for the probe
  // radius). E_FAIL when the synchronisation variable leaves the variable range.
  HRESULT Evaluate(LONG high, LONG low, BSTR* pResult) override;
  HRESULT AlignmentID(INT high, INT low, BSTR* pResult) override;
  HRESULT ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile, BSTR* pResult) override;

  const std::u16string& VariablePrefix() const { return variablePrefix_; }
  void SetVariablePrefix(std::u16string prefix) { variablePrefix_ = std::move(prefix); }
  const std::u16string& LabelPrefix() const { return labelPrefix_; }
  void SetLabelPrefix(std::u16string prefix) { labelPrefix_ = std::move(prefix); }
  const std::u16string& SynchronisationName() const { return synchronisationName_; }

 private:
  // A variable of the block, VariablesBase + offset, spelt with the variable prefix;
  // nullopt when the number leaves the variable range. Needs a record.
  std::optional<std::u16string> Variable(int32_t offset) const;
  // The call of the synchronisation subroutine and the variable set to code.
  std::optional<std::u16string> Synchronisation(int32_t code) const;
  // text followed by the synchronisation with code, as the operation's result.
  HRESULT WithSynchronisation(std::u16string text, int32_t code, BSTR* pResult) const;

  std::u16string variablePrefix_ = u"#";
  std::u16string labelPrefix_ = u"_";
  std::u16string synchronisationName_ = u"SYNCH";
};

}  // namespace kolvane::dialects
