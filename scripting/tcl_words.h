// Building Tcl command text whose string arguments reach the procedure unchanged.
//
// A string argument is written as exactly one Tcl word with list-element quoting:
// in braces when the text holds no brace, backslash or zero byte (so ordinary text
// reads exactly as "{%s}" would), otherwise with every character that Tcl would
// substitute or split at escaped by a backslash. Either way the procedure receives
// the text itself and nothing in it is evaluated: no "[...]" command, no "$"
// variable, no word or command break.
#pragma once

#include <string>
#include <string_view>

namespace kolvane::scripting {

// Appends text as one word (no separator is added).
void AppendTclWord(std::string& command, std::string_view text);

// Appends text split at white space, each piece as one word, the pieces separated
// by single spaces; a piece without special characters is written as it stands.
// Empty or blank text appends nothing.
void AppendTclWords(std::string& command, std::string_view text);

}  // namespace kolvane::scripting
