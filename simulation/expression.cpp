#include "simulation/expression.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "simulation/geometry.h"
#include "simulation/simulation_stop.h"

namespace kolvane::simulation {

namespace {

[[noreturn]] void Alarm(int number, const char* what) { StopRun(StopKind::kAlarm, what, number); }

int64_t Integer(double v) { return static_cast<int64_t>(std::llround(v)); }

double Checked(double v) {
  if (!std::isfinite(v)) Alarm(kAlarmOverflow, "CALCULATED DATA OVERFLOW");
  return v;
}

double Apply(Function f, double a) {
  switch (f) {
    case Function::kSin: return std::sin(a * kDegree);
    case Function::kCos: return std::cos(a * kDegree);
    case Function::kTan: return std::tan(a * kDegree);
    case Function::kAsin:
      if (a < -1.0 || a > 1.0) Alarm(kAlarmArgument, "ILLEGAL ARGUMENT (ASIN OUTSIDE -1 TO 1)");
      return std::asin(a) / kDegree;
    case Function::kAcos:
      if (a < -1.0 || a > 1.0) Alarm(kAlarmArgument, "ILLEGAL ARGUMENT (ACOS OUTSIDE -1 TO 1)");
      return std::acos(a) / kDegree;
    case Function::kAtan: return std::atan(a) / kDegree;
    case Function::kSqrt:
      if (a < 0.0) Alarm(kAlarmArgument, "ILLEGAL ARGUMENT (SQRT OF A NEGATIVE NUMBER)");
      return std::sqrt(a);
    case Function::kAbs: return std::fabs(a);
    case Function::kRound: return std::round(a);
    case Function::kFix: return std::trunc(a);
    case Function::kFup: return a < 0 ? std::floor(a) : std::ceil(a);
    case Function::kLn:
      if (a <= 0.0) Alarm(kAlarmArgument, "ILLEGAL ARGUMENT (LN OF ZERO OR A NEGATIVE NUMBER)");
      return std::log(a);
    case Function::kExp: return std::exp(a);
    case Function::kBin: {  // BCD to binary
      int64_t bcd = Integer(a), out = 0, scale = 1;
      if (bcd < 0) Alarm(kAlarmArgument, "ILLEGAL ARGUMENT (BIN OF A NEGATIVE NUMBER)");
      for (; bcd > 0; bcd >>= 4, scale *= 10) {
        if ((bcd & 15) > 9) Alarm(kAlarmArgument, "ILLEGAL ARGUMENT (BIN OF A NUMBER THAT IS NOT BCD)");
        out += (bcd & 15) * scale;
      }
      return static_cast<double>(out);
    }
    case Function::kBcd: {  // binary to BCD
      int64_t n = Integer(a), out = 0;
      if (n < 0) Alarm(kAlarmArgument, "ILLEGAL ARGUMENT (BCD OF A NEGATIVE NUMBER)");
      for (int shift = 0; n > 0; n /= 10, shift += 4) out |= (n % 10) << shift;
      return static_cast<double>(out);
    }
  }
  return a;
}

}  // namespace

Expression Expression::Constant(double v) {
  Expression e;
  e.Emit(Op::kConstant, v);
  return e;
}

Expression Expression::Variable(int number) {
  Expression e;
  e.Emit(Op::kVariable, 0.0, number);
  return e;
}

void Expression::Append(const Expression& other) {
  for (const Instruction& in : other.code_) code_.push_back(in);
}

void Expression::Emit(Op op, double value, int variable, Function function) {
  code_.push_back({op, function, variable, value});
}

int Expression::VariableNumber(double v) {
  if (!(std::fabs(v) < 1e9)) Alarm(kAlarmVariableOutOfRange, "VARIABLE NO. OUT OF RANGE");
  return static_cast<int>(std::lround(v));
}

Value Expression::Evaluate(VariableReader& variables) const {
  if (code_.size() == 1 && code_[0].op == Op::kConstant) return Value::Of(code_[0].value);
  // Expressions are short (the deepest nesting the control takes is five
  // brackets); a fixed stack keeps evaluation free of allocation.
  constexpr size_t kDepth = 64;
  Value stack[kDepth];
  size_t top = 0;
  for (const Instruction& in : code_) {
    switch (in.op) {
      case Op::kConstant:
        if (top == kDepth) Alarm(kAlarmOverflow, "EXPRESSION TOO DEEP");
        stack[top++] = Value::Of(in.value);
        continue;
      case Op::kVariable:
        if (top == kDepth) Alarm(kAlarmOverflow, "EXPRESSION TOO DEEP");
        stack[top++] = variables.Read(in.variable);
        continue;
      case Op::kIndirect: stack[top - 1] = variables.Read(VariableNumber(stack[top - 1].Or0())); continue;
      case Op::kNegate: stack[top - 1] = Value::Of(-stack[top - 1].Or0()); continue;
      case Op::kFunction: stack[top - 1] = Value::Of(Checked(Apply(in.function, stack[top - 1].Or0()))); continue;
      default: break;
    }
    // Binary operators.
    const Value rhs = stack[--top];
    const Value lhs = stack[top - 1];
    const double a = lhs.Or0(), b = rhs.Or0();
    double r = 0.0;
    switch (in.op) {
      case Op::kAdd: r = a + b; break;
      case Op::kSubtract: r = a - b; break;
      case Op::kMultiply: r = a * b; break;
      case Op::kDivide:
        if (b == 0.0) Alarm(kAlarmDividedByZero, "DIVIDED BY ZERO");
        r = a / b;
        break;
      case Op::kMod:
        if (b == 0.0) Alarm(kAlarmDividedByZero, "DIVIDED BY ZERO");
        r = std::fmod(a, b);
        break;
      case Op::kAnd: r = static_cast<double>(Integer(a) & Integer(b)); break;
      case Op::kOr: r = static_cast<double>(Integer(a) | Integer(b)); break;
      case Op::kXor: r = static_cast<double>(Integer(a) ^ Integer(b)); break;
      // EQ and NE tell a vacant value from 0; the other comparisons read it as 0.
      case Op::kEq: r = (lhs.vacant || rhs.vacant) ? (lhs.vacant == rhs.vacant) : (a == b); break;
      case Op::kNe: r = (lhs.vacant || rhs.vacant) ? (lhs.vacant != rhs.vacant) : (a != b); break;
      case Op::kGt: r = a > b; break;
      case Op::kLt: r = a < b; break;
      case Op::kGe: r = a >= b; break;
      case Op::kLe: r = a <= b; break;
      case Op::kAtan2: {
        double degrees = std::atan2(a, b) / kDegree;  // ATAN[a]/[b]: 0 to 360
        r = degrees < 0 ? degrees + 360.0 : degrees;
        break;
      }
      case Op::kPow: r = std::pow(a, b); break;
      default: break;
    }
    stack[top - 1] = Value::Of(Checked(r));
  }
  return top == 1 ? stack[0] : Value::Vacant();
}

}  // namespace kolvane::simulation
