// What the controls print when they run the print statements of a generated
// program: small interpreters of each dialect's print statement, so that a test can
// take the statement text that a dialect generates (or that its description gives),
// fill in known values and read the printed text back. Only the print statements
// print; every other program line is skipped.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kolvane::results::testing {

// The values the control holds: variables and expressions by their text in the
// statement ("#124", "VS40", "$AA_MW[X]", "$PRB_POS_PC(X)", "M12", "V124", "Q50").
// A statement that names a value not in the map throws std::out_of_range.
using Values = std::map<std::string, double, std::less<>>;

// How a FANUC-style control prints #n[ab] (a digits before, b after the point).
enum class FanucNumbers {
  kCompact,      // "-12.5000", ".5000" (no leading zero), "12." for b = 0
  kBlankPadded,  // "-   12.5000", "    12.5000": the sign or a blank, the digits right-aligned in a
  kZeroPadded,   // "+00012.5000", "-00012.5000"
};

// DPRNT[...]: "*" prints a blank, #n[ab] the variable, anything else as it stands;
// each statement prints one line ended with CR LF.
std::string PrintDprnt(std::string_view program, const Values& values, FanucNumbers numbers = FanucNumbers::kCompact);

// Okuma PUT and WRITE: PUT 'text' puts the text, PUT V,10 the value, PUT,1 the
// separator, PUT $0D0A a line end; WRITE emits everything put since the last WRITE.
std::string PrintPutWrite(std::string_view program, const Values& values, char separator = ' ');

// Siemens ORVWRITE(ORV_FILE, a<<b<<...): one line per call, quoted texts as they
// stand, numbers as written, variables as the control converts a REAL to text.
std::string PrintOrvWrite(std::string_view program, const Values& values);

// Acramatic 2100 (COM,...), (WTF,...) and Acramatic 950 (PRT,=...) statements: the
// last quoted argument, with every ;[expression]:w.d; field printed as "%w.df" and
// \\n\\r printed as LF CR (literalLineEnd: as the four characters, with CR LF
// after the line). (MSG,...) and the other commands print nothing.
std::string PrintAcramatic(std::string_view program, const Values& values, bool literalLineEnd = false);

// Tosnuc [OT,1(text)V<n>,45,...]: texts as they stand, V<n>,45 the value of V<n>,
// V0,1 one blank (the separator after parts that carry no value).
std::string PrintOt(std::string_view program, const Values& values);

// Heidenhain FN 16 F-PRINT: each line "format",NAME,...; of a format file printed
// with its values (Q parameters and YEAR4, MONTH, DAY, HOUR, MIN, SEC); M_CLOSE and
// other lines print nothing.
std::string PrintFPrint(std::string_view formatFile, const Values& values);

// ASCII text as the generator's hexadecimal text: "%04x" per character.
std::string HexText(std::string_view ascii);

// printf into a std::string, for building statements from their formats.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kolvane::results::testing
