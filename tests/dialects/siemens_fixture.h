// A Siemens 840D controller attached to a record of machine id 5 in millimetres,
// in the macro family a test asks for, and the texts of the result records.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dialects/siemens.h"
#include "dialects/siemens_records.h"
#include "machines/machine_definition.h"
#include "tests/generation/controller_fixture.h"

namespace kolvane::dialects::testing {

using generation::testing::CallText;
using generation::testing::TextResult;

// The three texts of the ORVWRITE argument lists: a blank between two values (Q),
// and the two quotes that enclose a text with a blank inside each (L, R).
inline const std::u16string kQ = u"\" \"";
inline const std::u16string kL = u"\" ";
inline const std::u16string kR = u" \"";

// The families the dialect serves, and one it does not (the "other" branch).
inline constexpr int32_t kFixedCycles = 4;
inline constexpr int32_t kHeller = 32;
inline constexpr int32_t kExternal = 64;
inline constexpr int32_t kOtherFamily = 2;

class SiemensTest : public ::testing::Test {
 protected:
  SiemensTest() {
    record.MachineID = 5;
    record.Units = 1;
    record.InterfaceType = 16;
    record.VariablesBase = 100;
  }
  // Attaches the record and then puts the controller in family (one the dialect
  // does not serve stays in use once put, as the host may put it).
  void Attach(int32_t family) {
    record.MacroType = family == kOtherFamily ? kExternal : family;
    ASSERT_EQ(siemens.SetMachineDef(machines::AddressOf(&record)), S_OK);
    ASSERT_EQ(siemens.put_MacroType(family), S_OK);
    ASSERT_EQ(siemens.SettledMacroFamily(), family);
  }

  machines::MachineDefinition record;
  CSiemens siemens;
};

}  // namespace kolvane::dialects::testing
