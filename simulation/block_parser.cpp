#include "simulation/block_parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace kolvane::simulation {

namespace {

using Op = Expression::Op;

struct ParseFault {
  std::string message;
  int alarm = 0;  // the control's alarm when it raises one for the fault, else 0
};

struct NamedFunction {
  std::string_view name;
  Function function;
};
constexpr NamedFunction kFunctions[] = {
    {"SIN", Function::kSin},   {"COS", Function::kCos},     {"TAN", Function::kTan},   {"ASIN", Function::kAsin},
    {"ACOS", Function::kAcos}, {"SQRT", Function::kSqrt},   {"ABS", Function::kAbs},   {"ROUND", Function::kRound},
    {"FIX", Function::kFix},   {"FUP", Function::kFup},     {"LN", Function::kLn},     {"EXP", Function::kExp},
    {"BIN", Function::kBin},   {"BCD", Function::kBcd},
};

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the line with comments and blanks taken out.
class Reader {
 public:
  explicit Reader(std::string text) : s_(std::move(text)) {}

  bool AtEnd() const { return at_ >= s_.size(); }
  char Peek(size_t ahead = 0) const { return at_ + ahead < s_.size() ? s_[at_ + ahead] : '\0'; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++at_;
    return true;
  }
  bool TakeWord(std::string_view word) {
    if (s_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }
  void Expect(char c, const char* where) {
    if (!Take(c)) Fail(std::string("expected \"") + c + "\" " + where);
  }
  [[noreturn]] void Fail(const std::string& message) const {
    std::string rest = s_.substr(at_, 12);
    throw ParseFault{message + (AtEnd() ? " at the end of the block" : " at \"" + rest + "\"")};
  }
  const std::string& text() const { return s_; }
  size_t position() const { return at_; }

  // Digits with an optional decimal point: "12", "1.", ".5", "1.000000".
  double Number() {
    size_t start = at_;
    while (IsDigit(Peek())) ++at_;
    if (Take('.'))
      while (IsDigit(Peek())) ++at_;
    if (at_ == start || (at_ == start + 1 && s_[start] == '.')) Fail("expected a number");
    double v = 0.0;  // "1." and ".5" read as strtod reads them, without its locale
    std::from_chars(s_.data() + start, s_.data() + at_, v);
    return v;
  }
  int Integer(const char* what) {
    size_t start = at_;
    while (IsDigit(Peek())) ++at_;
    if (at_ == start) Fail(std::string("expected ") + what);
    if (at_ - start > 9) Fail(std::string(what) + " has too many digits");
    return std::atoi(s_.substr(start, at_ - start).c_str());
  }

  // #n or #[expr]: the code that leaves the variable's value on the stack.
  Expression VariableRef() {
    Expression e;
    if (Take('[')) {
      e = Expr();
      Expect(']', "to close #[");
      e.Emit(Op::kIndirect);
    } else if (Take('#')) {
      e = VariableRef();  // ##n: the variable whose number #n holds
      e.Emit(Op::kIndirect);
    } else {
      e = Expression::Variable(Integer("a variable number after \"#\""));
    }
    return e;
  }
  // The number of the variable that #n / #[expr] names, as an expression.
  Expression VariableTarget() {
    if (Take('[')) {
      BracketLevel level(*this);
      Expression e = Expr();
      Expect(']', "to close #[");
      return e;
    }
    return Expression::Constant(Integer("a variable number after \"#\""));
  }

  Expression Expr() {  // comparisons bind least
    Nesting nesting(*this);
    Expression e = Sum();
    struct Cmp {
      std::string_view name;
      Op op;
    };
    static constexpr Cmp kCmp[] = {{"EQ", Op::kEq}, {"NE", Op::kNe}, {"GT", Op::kGt},
                                   {"LT", Op::kLt}, {"GE", Op::kGe}, {"LE", Op::kLe}};
    for (const Cmp& c : kCmp) {
      if (TakeWord(c.name)) {
        e.Append(Sum());
        e.Emit(c.op);
        break;
      }
    }
    return e;
  }
  // One level of binary operators, left to right: the additive ones over products,
  // the multiplicative ones over unary terms.
  struct Operator {
    std::string_view text;
    Op op;
  };
  static constexpr Operator kAdditive[] = {{"+", Op::kAdd}, {"-", Op::kSubtract}, {"OR", Op::kOr}, {"XOR", Op::kXor}};
  static constexpr Operator kMultiplicative[] = {
      {"*", Op::kMultiply}, {"/", Op::kDivide}, {"AND", Op::kAnd}, {"MOD", Op::kMod}};
  template <size_t N>
  Expression Level(const Operator (&operators)[N], Expression (Reader::*operand)()) {
    Expression e = (this->*operand)();
    for (;;) {
      const Operator* found = nullptr;
      for (const Operator& o : operators)
        if (TakeWord(o.text)) {
          found = &o;
          break;
        }
      if (found == nullptr) return e;
      e.Append((this->*operand)());
      e.Emit(found->op);
    }
  }
  Expression Sum() { return Level(kAdditive, &Reader::Product); }
  Expression Product() { return Level(kMultiplicative, &Reader::Unary); }
  Expression Unary() {
    Nesting nesting(*this);
    if (Take('-')) {
      Expression e = Unary();
      e.Emit(Op::kNegate);
      return e;
    }
    if (Take('+')) return Unary();
    return Primary();
  }
  Expression Bracketed(const char* what) {
    Expect('[', what);
    BracketLevel level(*this);
    Expression e = Expr();
    Expect(']', what);
    return e;
  }
  Expression Primary() {
    char c = Peek();
    if (IsDigit(c) || c == '.') return Expression::Constant(Number());
    if (Take('#')) return VariableRef();
    if (c == '[') return Bracketed("around a bracketed expression");
    if (IsUpper(c)) {
      if (TakeWord("ATAN")) {
        Expression e = Bracketed("after ATAN");
        if (Take('/')) {  // ATAN[a]/[b]
          e.Append(Bracketed("after ATAN[...]/"));
          e.Emit(Op::kAtan2);
        } else {
          e.Emit(Op::kFunction, 0, 0, Function::kAtan);
        }
        return e;
      }
      if (TakeWord("POW")) {
        Expect('[', "after POW");
        BracketLevel level(*this);
        Expression e = Expr();
        Expect(',', "between the arguments of POW");
        e.Append(Expr());
        Expect(']', "after POW");
        e.Emit(Op::kPow);
        return e;
      }
      for (const NamedFunction& f : kFunctions) {
        if (s_.compare(at_, f.name.size(), f.name) == 0 && Peek(f.name.size()) == '[') {
          at_ += f.name.size();
          Expression e = Bracketed("around a function's argument");
          e.Emit(Op::kFunction, 0, 0, f.function);
          return e;
        }
      }
      size_t end = at_;
      while (end < s_.size() && IsUpper(s_[end])) ++end;
      Fail("unknown function or operator \"" + s_.substr(at_, end - at_) + "\"");
    }
    Fail("expected a number, a variable or a bracketed expression");
  }

  // A word's value: a number, #n, #[expr] or [expr], with an optional sign.
  Expression WordValue(char letter) {
    bool negative = false;
    if (Take('-')) negative = true;
    else Take('+');
    Expression e;
    char c = Peek();
    if (IsDigit(c) || c == '.') e = Expression::Constant(Number());
    else if (Take('#')) e = VariableRef();
    else if (c == '[') e = Bracketed("around the word's expression");
    else Fail(std::string("expected a value after the address ") + letter);
    if (negative) {
      if (e.IsConstant()) e = Expression::Constant(-e.constant());
      else e.Emit(Op::kNegate);
    }
    return e;
  }

 private:
  // Brackets and signs nest no deeper than this (the control takes five levels of
  // brackets), so that a line of a thousand "[" is a fault, not a deep recursion.
  static constexpr int kDeepest = 32;
  struct Nesting {
    explicit Nesting(Reader& r) : reader(r) {
      if (++reader.depth_ > kDeepest) reader.Fail("brackets nested deeper than " + std::to_string(kDeepest));
    }
    ~Nesting() { --reader.depth_; }
    Reader& reader;
  };

  // The control nests brackets five deep, those of functions and of #[ included;
  // a sixth level is its alarm 118.
  static constexpr int kBracketLevels = 5;
  struct BracketLevel {
    explicit BracketLevel(Reader& r) : reader(r) {
      if (++reader.brackets_ > kBracketLevels)
        throw ParseFault{"PARENTHESIS NESTING ERROR: brackets nested deeper than " + std::to_string(kBracketLevels) +
                             " levels",
                         kAlarmBracketNesting};
    }
    ~BracketLevel() { --reader.brackets_; }
    Reader& reader;
  };

  std::string s_;
  size_t at_ = 0;
  int depth_ = 0;
  int brackets_ = 0;
};

// The line without its comments and blanks; the comments' text goes to comment.
// An unclosed "(" is a fault.
std::string Clean(std::string_view line, std::string& comment) {
  // Generated blocks have neither comments nor blanks: those are copied whole.
  if (std::none_of(line.begin(), line.end(), [](char c) { return c == '(' || c == ' ' || c == '\t'; }))
    return std::string(line);
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '(') {
      size_t end = line.find(')', i + 1);
      if (end == std::string_view::npos) throw ParseFault{"a comment \"(\" is not closed"};
      if (!comment.empty()) comment += ' ';
      comment += line.substr(i + 1, end - i - 1);
      i = end;
    } else if (c == ' ' || c == '\t') {
      continue;
    } else {
      out += c;
    }
  }
  return out;
}

void ParsePrint(Reader& r, Block& block) {
  // DPRNT[...]: up to the "]" that ends the block.
  const std::string& s = r.text();
  if (s.back() != ']') r.Fail("a DPRNT statement must end with \"]\"");
  size_t at = r.position(), end = s.size() - 1;
  std::string literal;
  auto flush = [&] {
    if (!literal.empty()) block.print.push_back({literal, false, {}, 0, 0});
    literal.clear();
  };
  while (at < end) {
    char c = s[at];
    if (c == '*') {
      literal += ' ';
      ++at;
    } else if (c == '#') {
      size_t start = ++at;
      while (at < end && IsDigit(s[at])) ++at;
      if (at == start) throw ParseFault{"DPRNT: \"#\" must be followed by a variable number"};
      int number = std::atoi(s.substr(start, at - start).c_str());
      if (at + 3 >= end || s[at] != '[' || !IsDigit(s[at + 1]) || !IsDigit(s[at + 2]) || s[at + 3] != ']')
        throw ParseFault{"DPRNT: #" + std::to_string(number) + " must be followed by [ab], a and b digits"};
      flush();
      PrintPiece piece;
      piece.isVariable = true;
      piece.variable = Expression::Variable(number);
      piece.whole = s[at + 1] - '0';
      piece.fraction = s[at + 2] - '0';
      block.print.push_back(std::move(piece));
      at += 4;
    } else {
      literal += c;
      ++at;
    }
  }
  flush();
  block.kind = BlockKind::kPrint;
}

void ParseBody(Reader& r, Block& block) {
  if (r.AtEnd()) return;
  if (r.Take('#')) {
    block.target = r.VariableTarget();
    r.Expect('=', "after the variable of an assignment");
    block.value = r.Expr();
    block.kind = BlockKind::kAssign;
  } else if (r.TakeWord("IF[")) {
    block.condition = r.Expr();
    r.Expect(']', "to close IF[");
    if (r.TakeWord("GOTO")) {
      block.jump = r.WordValue('N');
      block.kind = BlockKind::kIfGoto;
    } else if (r.TakeWord("THEN")) {
      r.Expect('#', "after THEN");
      block.target = r.VariableTarget();
      r.Expect('=', "after the variable of an assignment");
      block.value = r.Expr();
      block.kind = BlockKind::kIfThen;
    } else {
      r.Fail("expected GOTO or THEN after IF[...]");
    }
  } else if (r.TakeWord("GOTO")) {
    block.jump = r.WordValue('N');
    block.kind = BlockKind::kGoto;
  } else if (r.TakeWord("WHILE[")) {
    block.condition = r.Expr();
    r.Expect(']', "to close WHILE[");
    if (!r.TakeWord("DO")) r.Fail("expected DO after WHILE[...]");
    block.loop = r.Integer("the loop number after DO");
    block.kind = BlockKind::kWhile;
  } else if (r.TakeWord("END")) {
    block.loop = r.Integer("the loop number after END");
    block.kind = BlockKind::kEnd;
  } else if (r.TakeWord("DPRNT[")) {
    ParsePrint(r, block);
    return;
  } else if (r.TakeWord("POPEN")) {
    block.kind = BlockKind::kPortOpen;
  } else if (r.TakeWord("PCLOS")) {
    block.kind = BlockKind::kPortClose;
  } else {
    while (!r.AtEnd()) {
      char letter = r.Peek();
      if (!IsUpper(letter)) r.Fail("expected an address letter");
      if (IsUpper(r.Peek(1))) {
        std::string word;
        for (size_t i = 0; IsUpper(r.Peek(i)); ++i) word += r.Peek(i);
        r.Fail("unknown word \"" + word + "\"");
      }
      r.Take(letter);
      if (letter == 'O' || letter == 'N') r.Fail(std::string("the address ") + letter + " belongs at the start of a block");
      block.words.push_back({letter, r.WordValue(letter)});
    }
    block.kind = BlockKind::kWords;
  }
  if (block.kind == BlockKind::kWhile && (block.loop < 1 || block.loop > 3)) r.Fail("the loop number of DO must be 1, 2 or 3");
  if (block.kind == BlockKind::kEnd && (block.loop < 1 || block.loop > 3)) r.Fail("the loop number of END must be 1, 2 or 3");
  if (!r.AtEnd()) r.Fail("unexpected text");
}

}  // namespace

BlockOutline BlockParser::Outline(std::string_view line) {
  BlockOutline o;
  std::string comment, text;
  try {
    text = Clean(line, comment);
  } catch (const ParseFault&) {
    o.content = true;
    return o;
  }
  if (!text.empty() && text.front() == '/') text.erase(0, 1);
  if (text.empty() || text == "%") return o;
  o.content = true;
  size_t at = 0;
  // A whole number of up to eight digits at `at`; -1 when there is none.
  auto number = [&]() {
    const size_t start = at;
    while (at < text.size() && IsDigit(text[at]) && at - start < 8) ++at;
    return at == start ? -1 : std::atoi(text.substr(start, at - start).c_str());
  };
  if (text[0] == 'O') {
    ++at;
    const int program = number();
    if (program >= 0 && at == text.size()) o.program = program;
    return o;
  }
  if (text[0] == 'N') {
    ++at;
    o.label = number();
  }
  const std::string_view rest = std::string_view(text).substr(at);
  auto loopAtEnd = [&](size_t from) {  // the single digit m that ends the line
    return from + 1 == rest.size() && IsDigit(rest[from]) ? rest[from] - '0' : 0;
  };
  if (rest.starts_with("WHILE[")) {
    const size_t doAt = rest.rfind("DO");
    if (doAt != std::string_view::npos) o.loop = loopAtEnd(doAt + 2);
  } else if (rest.starts_with("END")) {
    o.loop = -loopAtEnd(3);
  }
  return o;
}

Block BlockParser::Parse(std::string_view line, size_t lineNumber) {
  Block block;
  block.line = lineNumber;
  block.text = std::string(line);
  try {
    std::string text = Clean(line, block.comment);
    if (!text.empty() && text.front() == '/') text.erase(0, 1);
    if (text.empty() || text == "%") return block;
    Reader r(std::move(text));
    if (r.Take('O')) {
      block.program = r.Integer("a program number after \"O\"");
      block.kind = BlockKind::kProgramStart;
      if (!r.AtEnd()) r.Fail("unexpected text after the program number");
      return block;
    }
    if (r.Take('N')) block.label = r.Integer("a sequence number after \"N\"");
    ParseBody(r, block);
  } catch (const ParseFault& fault) {
    block.kind = BlockKind::kInvalid;
    block.problem = fault.message;
    block.alarm = fault.alarm;
  }
  return block;
}

}  // namespace kolvane::simulation
