// The result records of the Siemens 840D dialect: calls of the external procedure
// ORVWRITE(INT, STRING[199]) with ORV_FILE and the record as a concatenation
// ("<<") of quoted texts and values, for example
//     ORVWRITE(ORV_FILE,4<<" "<<5<<" "<<ORVX)
// The program converts each value to text when it runs, so the string the record
// hands over is the quoted texts as they are, each number as written and each
// variable or expression as many characters as its value prints in.
//
// That string is declared STRING[199]. The records whose length the host's texts
// decide are checked before they are emitted: a program name is cut into
// continuation pieces (codes 97 and 98, the only record the host reassembles), and
// any other record that would pass 199 characters is refused with a message,
// because the control would cut or reject it and the host would read a wrong
// record. A variable or an expression counts kOrvValueWidth characters (or its own
// length, when longer), more than a REAL prints in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolvane::dialects {

// The three texts of the argument lists: a blank between two values (Q), and the
// quotes that enclose a text with a blank inside each (L before, R after).
inline constexpr std::u16string_view kOrvBlank = u"\" \"";
inline constexpr std::u16string_view kOrvOpen = u"\" ";
inline constexpr std::u16string_view kOrvClose = u" \"";

// The declared length of ORVWRITE's string argument.
inline constexpr size_t kOrvStringLength = 199;
// The characters a variable or an expression counts for.
inline constexpr size_t kOrvValueWidth = 20;
// A program-name record up to this length (its line end included) is written
// whole; a longer one goes in pieces of this many hexadecimal digits.
inline constexpr size_t kOrvNameRecordLength = 70;

// "ORVWRITE(ORV_FILE,<argument>)" and CR LF.
std::u16string OrvWriteLine(std::u16string_view argument);

// The characters that the string argument (a concatenation as above) holds when
// the program runs: a quoted text its characters, a number as written, any other
// part (a variable, an expression) kOrvValueWidth or its own length if longer.
size_t OrvStringLength(std::u16string_view argument);

// True when argument fits the string argument. Otherwise shows the user a message
// that names operation and the length, and returns false (the operation then
// refuses its text as the host-text rule does: RefusedHostText).
bool OrvStringFits(std::u16string_view operation, std::u16string_view argument);

}  // namespace kolvane::dialects
