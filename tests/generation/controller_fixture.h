// A generic controller attached to a fresh record, and a helper that calls an
// operation with a string result and returns its result code and text.
#pragma once

#include <gtest/gtest.h>

#include <string>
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

class ControllerTest : public ::testing::Test {
 protected:
  // Attaches record (after the test has adjusted it).
  void Attach() { ASSERT_EQ(controller.SetMachineDef(machines::AddressOf(&record)), S_OK); }

  machines::MachineDefinition record;
  CController controller;
};

}  // namespace kolvane::generation::testing
