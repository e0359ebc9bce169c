// The value of a macro variable or expression: a number, or vacant (#0, a variable
// never set, an argument not given). Arithmetic reads a vacant value as 0; only
// EQ and NE tell vacant from 0, and assigning a vacant value leaves the variable
// vacant.
#pragma once

namespace kolvane::simulation {

struct Value {
  double number = 0.0;
  bool vacant = true;

  static Value Of(double v) { return {v, false}; }
  static Value Vacant() { return {}; }
  double Or0() const { return vacant ? 0.0 : number; }
};

}  // namespace kolvane::simulation
