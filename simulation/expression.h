// A macro expression compiled to a short stack program: constants, variables
// (#n and #[expr]), the operators of Custom Macro B (+ - * / MOD AND OR XOR, the
// comparisons EQ NE GT LT GE LE) and its functions (SIN COS TAN ASIN ACOS ATAN
// SQRT ABS ROUND FIX FUP LN EXP POW BIN BCD; angles in degrees).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulation/value.h"

namespace kolvane::simulation {

// Where an expression reads its variables. Read stops the run (SimulationStop)
// for a number that names no variable.
class VariableReader {
 public:
  virtual Value Read(int number) = 0;

 protected:
  ~VariableReader() = default;
};

enum class Function : uint8_t { kSin, kCos, kTan, kAsin, kAcos, kAtan, kSqrt, kAbs, kRound, kFix, kFup, kLn, kExp, kBin, kBcd };

class Expression {
 public:
  enum class Op : uint8_t {
    kConstant, kVariable, kIndirect, kNegate,
    kAdd, kSubtract, kMultiply, kDivide, kMod, kAnd, kOr, kXor,
    kEq, kNe, kGt, kLt, kGe, kLe,
    kFunction, kAtan2, kPow,
  };

  Expression() = default;
  static Expression Constant(double v);
  static Expression Variable(int number);

  bool empty() const { return code_.empty(); }
  // The constant value when the expression is a single constant (most words).
  bool IsConstant() const { return code_.size() == 1 && code_[0].op == Op::kConstant; }
  double constant() const { return code_[0].value; }

  // Appends the code of other (used while compiling).
  void Append(const Expression& other);
  void Emit(Op op, double value = 0.0, int variable = 0, Function function = Function::kSin);

  // The value; a division by zero, an argument out of a function's domain or an
  // overflow stops the run with the control's alarm.
  Value Evaluate(VariableReader& variables) const;

  // A variable number from a value: the value rounded to the nearest integer.
  static int VariableNumber(double v);

 private:
  struct Instruction {
    Op op;
    Function function;
    int variable;
    double value;
  };
  // Most expressions are one constant or one variable: those stay in the object,
  // so that reading a block allocates nothing for them.
  class Code {
   public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Instruction& operator[](size_t i) const { return size_ <= 1 ? one_ : more_[i]; }
    const Instruction* begin() const { return size_ <= 1 ? &one_ : more_.data(); }
    const Instruction* end() const { return begin() + size_; }
    void push_back(const Instruction& in) {
      if (size_ == 0) one_ = in;
      else {
        if (size_ == 1) more_.assign(1, one_);
        more_.push_back(in);
      }
      ++size_;
    }

   private:
    Instruction one_{};
    std::vector<Instruction> more_;
    size_t size_ = 0;
  };
  Code code_;
};

// The control's alarm numbers for expression faults.
constexpr int kAlarmOverflow = 111;
constexpr int kAlarmDividedByZero = 112;
constexpr int kAlarmVariableOutOfRange = 115;
constexpr int kAlarmBracketNesting = 118;
constexpr int kAlarmArgument = 119;
constexpr int kAlarmLoopNumber = 126;      // DO numbers and their nesting (three levels)
constexpr int kAlarmSequenceNumber = 128;  // a branch the control cannot make (into a loop)

}  // namespace kolvane::simulation
