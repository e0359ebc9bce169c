// The fixture of the controller tests: a controller of any dialect beside a fresh
// record, and a helper that calls an operation with a string result and returns
// its result code and text.
//
// A dialect's tests name the fixture for their class and use it with TEST_F:
//
//   using HaasTest = ControllerFixture<dialects::CHaas>;
//   TEST_F(HaasTest, ProgramNameDwellsAfterEveryRecord) {
//     record.MachineID = 5;
//     Attach();
//     EXPECT_EQ(Text([&](BSTR* o) { return controller.ProgramName(u"AB", o); }), (TextResult{S_OK, u"..."}));
//   }
//
// A class constructed with the record (the scripted one) gets the fixture's record;
// every other class is default-constructed. Attach() attaches the record after the
// test has adjusted it. ControllerTest is the fixture of the base CController.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "generation/controller.h"
#include "machines/machine_definition.h"
#include "platform/bstr.h"

namespace kolvane::generation::testing {

struct TextResult {
  HRESULT hr;
  std::u16string text;
  bool operator==(const TextResult&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TextResult& r) {
  os << "hr 0x" << std::hex << static_cast<uint32_t>(r.hr) << std::dec << " \"";
  for (char16_t c : r.text) {
    if (c == u'\r') os << "\\r";
    else if (c == u'\n') os << "\\n";
    else if (c < 0x80) os << static_cast<char>(c);
    else os << "\\u" << std::hex << static_cast<int>(c) << std::dec;
  }
  return os << "\"";
}

// Calls op(BSTR*) and takes the text it returned (freed here).
template <class Op>
TextResult CallText(Op&& op) {
  platform::Bstr out;
  HRESULT hr = std::forward<Op>(op)(out.out());
  return {hr, out.str()};
}

template <class Controller = CController>
class ControllerFixture : public ::testing::Test {
 protected:
  static_assert(std::is_base_of_v<CController, Controller>, "a controller dialect derives from CController");

  // Attaches record (after the test has adjusted it); a failed attach fails the test.
  void Attach() { ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&record)), S_OK); }

  // Calls op(BSTR*) and takes its result and text (CallText).
  template <class Op>
  static TextResult Text(Op&& op) {
    return CallText(std::forward<Op>(op));
  }

  machines::MachineDefinition record;  // declared first: the controller may keep its address
  Controller controller = Make();

 private:
  Controller Make() {
    if constexpr (std::is_constructible_v<Controller, machines::MachineDefinition*>)
      return Controller(&record);
    else
      return Controller();
  }
};

using ControllerTest = ControllerFixture<CController>;

}  // namespace kolvane::generation::testing
