// ProgramTextForm: what a control's program text writes in its own words where the
// FANUC-style base writes comments, program numbers and print statements. The base
// operations and the base correction program read the form of their controller, so
// a dialect that differs only there is its constructor and one form.
#pragma once

#include <cstdint>
#include <string_view>

namespace kolvane::machines {

struct ProgramTextForm {
  // A comment is commentOpen, the text, commentClose. An empty commentClose makes a
  // comment that runs to the end of its line (";text"), whose text keeps ")" and "(";
  // otherwise the text is parenthesised text, whose "(" and ")" become "[" and "]".
  std::u16string_view commentOpen;
  std::u16string_view commentClose;

  // A program number is programOpen, the number, programClose; with programDigits
  // above 0 the number has at least that many digits (leading zeros), otherwise as
  // many as it takes. Numbers outside firstProgram to lastProgram are refused.
  std::u16string_view programOpen;
  std::u16string_view programClose;
  int32_t programDigits;
  int32_t firstProgram;
  int32_t lastProgram;

  // A printed record is printOpen, the record, printClose, between the statements
  // that open and close the print port.
  std::u16string_view printOpen;
  std::u16string_view printClose;
  std::u16string_view portOpen;
  std::u16string_view portClose;
};

// The FANUC Custom Macro B form of the base dialect: "(text)", "O<number>" of any
// 32-bit number, "DPRNT[<record>]" between "POPEN" and "PCLOS".
inline constexpr ProgramTextForm kFanucTextForm = {
    u"(", u")", u"O", u"", 0, INT32_MIN, INT32_MAX, u"DPRNT[", u"]", u"POPEN", u"PCLOS",
};

}  // namespace kolvane::machines
