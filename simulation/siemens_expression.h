// Expressions of the Siemens 840D part-program language as the simulated 840D
// control evaluates them: numbers (with the exponent written "EX"), quoted texts,
// R parameters, user variables and arrays (ORVX, ORV_VINT[0], RENC[35]), system
// variables ($AA_MW[X], $P_ACTFRAME[X,TR]), the functions SIN COS TAN ASIN ACOS
// ATAN2 SQRT ABS POT TRUNC ROUND, and the operators in the control's order of
// precedence, from the tightest: NOT; * / DIV MOD; + -; AND; XOR; OR; the text
// concatenation <<; the comparisons == <> > < >= <=.
//
// A number that << joins to a text is converted as the control converts a REAL to
// a STRING: up to ten significant digits, no trailing zeros, and the exponent
// written "EX" (1.5EX-05). Brackets nest at most kSiemensNesting levels deep.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kolvane::simulation {

// A value: a number (REAL, INT and BOOL alike) or a text (STRING).
struct SiemensValue {
  bool text = false;
  double number = 0.0;
  std::string string;

  static SiemensValue Number(double v) { return {false, v, {}}; }
  static SiemensValue Text(std::string s) { return {true, 0.0, std::move(s)}; }
  // The text << makes of the value.
  std::string AsText() const;
};

// The REAL to STRING conversion of the control.
std::string SiemensRealText(double v);

// One index of a variable: a number, or a name the variable takes as its index
// (an axis letter as in $AA_MW[X], a component as in $P_ACTFRAME[X,TR]).
struct SiemensIndex {
  bool name = false;
  double number = 0.0;
  std::string word;
};

// Where the names of an expression get their values.
class SiemensNames {
 public:
  // The value of name (upper case) with its indices (none for a plain name).
  // Stops the run for an unknown name or an index out of range.
  virtual SiemensValue ReadName(const std::string& name, const std::vector<SiemensIndex>& indices) = 0;

 protected:
  ~SiemensNames() = default;
};

constexpr int kSiemensNesting = 16;  // bracket levels an expression may nest

// Reads one expression from text at pos (blanks between its parts allowed) and
// evaluates it; pos ends after it, where the expression cannot go on (a blank
// followed by a name, a comma, a closing bracket, the end). Stops the run
// (StopKind::kError or the control's alarm) for what it cannot read or compute.
SiemensValue EvaluateSiemens(std::string_view text, size_t& pos, SiemensNames& names);

// Reads a variable reference at pos: its name and bracketed indices, each index
// an expression or a bare name. Used for the left side of assignments.
struct SiemensReference {
  std::string name;
  std::vector<SiemensIndex> indices;
};
SiemensReference ReadSiemensReference(std::string_view text, size_t& pos, SiemensNames& names);

// Helpers of the block reader: whether c may start or continue a name.
bool IsSiemensNameStart(char c);
bool IsSiemensNameChar(char c);
void SkipSiemensBlanks(std::string_view text, size_t& pos);

// The control's alarms for what an expression does.
constexpr int kSiemensAlarmUnknownName = 12550;   // name not defined
constexpr int kSiemensAlarmIndex = 17020;         // array index out of range
constexpr int kSiemensAlarmArithmetic = 14096;    // type conversion / arithmetic not possible
constexpr int kSiemensAlarmJump = 14080;          // jump destination not found

}  // namespace kolvane::simulation
