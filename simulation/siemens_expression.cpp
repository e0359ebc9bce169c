#include "simulation/siemens_expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "simulation/geometry.h"
#include "simulation/simulation_stop.h"

namespace kolvane::simulation {

namespace {

[[noreturn]] void Error(std::string message) { StopRun(StopKind::kError, std::move(message)); }

class Parser {
 public:
  Parser(std::string_view text, size_t pos, SiemensNames& names) : text_(text), pos_(pos), names_(names) {}

  size_t pos() const { return pos_; }

  // Lowest precedence first: comparisons, <<, OR, XOR, AND, + -, * / DIV MOD, NOT.
  SiemensValue Comparison() {
    SiemensValue left = Concatenation();
    for (;;) {
      static constexpr std::string_view kOps[] = {"==", "<>", ">=", "<=", ">", "<"};
      std::string_view op;
      Skip();
      for (std::string_view o : kOps)
        if (text_.substr(pos_, o.size()) == o && !(o == "<" && text_.substr(pos_, 2) == "<<")) {
          op = o;
          break;
        }
      if (op.empty()) return left;
      pos_ += op.size();
      const SiemensValue right = Concatenation();
      bool r = false;
      if (left.text || right.text) {
        if (!(left.text && right.text) || (op != "==" && op != "<>"))
          StopRun(StopKind::kAlarm, "a text compares only with a text, by == or <>", kSiemensAlarmArithmetic);
        r = (left.string == right.string) == (op == "==");
      } else {
        const double a = left.number, b = right.number;
        r = op == "==" ? a == b : op == "<>" ? a != b : op == ">=" ? a >= b : op == "<=" ? a <= b : op == ">" ? a > b : a < b;
      }
      left = SiemensValue::Number(r ? 1.0 : 0.0);
    }
  }

 private:
  SiemensValue Concatenation() {
    SiemensValue left = Logical(0);
    while (Skip(), text_.substr(pos_, 2) == "<<") {
      pos_ += 2;
      const SiemensValue right = Logical(0);
      left = SiemensValue::Text(left.AsText() + right.AsText());
    }
    return left;
  }

  // OR (level 0), XOR (1), AND (2).
  SiemensValue Logical(int level) {
    static constexpr std::string_view kWords[] = {"OR", "XOR", "AND"};
    SiemensValue left = level == 2 ? Sum() : Logical(level + 1);
    while (Word(kWords[level])) {
      const SiemensValue right = level == 2 ? Sum() : Logical(level + 1);
      const bool a = Number(left) != 0.0, b = Number(right) != 0.0;
      left = SiemensValue::Number((level == 0 ? a || b : level == 1 ? a != b : a && b) ? 1.0 : 0.0);
    }
    return left;
  }

  SiemensValue Sum() {
    SiemensValue left = Product();
    for (;;) {
      Skip();
      if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return left;
      const char op = text_[pos_++];
      const double right = Number(Product());
      left = SiemensValue::Number(op == '+' ? Number(left) + right : Number(left) - right);
    }
  }

  SiemensValue Product() {
    SiemensValue left = Unary();
    for (;;) {
      Skip();
      char op = 0;
      if (pos_ < text_.size() && (text_[pos_] == '*' || text_[pos_] == '/')) op = text_[pos_++];
      else if (Word("DIV")) op = 'D';
      else if (Word("MOD")) op = 'M';
      if (op == 0) return left;
      const double a = Number(left), b = Number(Unary());
      if (op != '*' && b == 0.0) StopRun(StopKind::kAlarm, "DIVISION BY ZERO", kSiemensAlarmArithmetic);
      left = SiemensValue::Number(op == '*' ? a * b : op == '/' ? a / b : op == 'D' ? std::trunc(a / b) : std::fmod(a, b));
    }
  }

  SiemensValue Unary() {
    Skip();
    if (Word("NOT")) {
      Nest nest(*this);
      return SiemensValue::Number(Number(Unary()) == 0.0 ? 1.0 : 0.0);
    }
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) {
      Nest nest(*this);
      const char sign = text_[pos_++];
      const double v = Number(Unary());
      return SiemensValue::Number(sign == '-' ? -v : v);
    }
    return Primary();
  }

  SiemensValue Primary() {
    Skip();
    if (pos_ >= text_.size()) Error("an expression ends where a value should follow");
    const char c = text_[pos_];
    if (c == '(') {
      Nest nest(*this);
      ++pos_;
      SiemensValue v = Comparison();
      Expect(')');
      return v;
    }
    if (c == '"') {
      const size_t close = text_.find('"', pos_ + 1);
      if (close == std::string_view::npos) Error("a text \"...\" without its closing quote");
      SiemensValue v = SiemensValue::Text(std::string(text_.substr(pos_ + 1, close - pos_ - 1)));
      pos_ = close + 1;
      return v;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return SiemensValue::Number(ReadNumber());
    if (!IsSiemensNameStart(c)) Error(std::string("an expression cannot hold \"") + c + "\" here");
    const size_t start = pos_;
    std::string name = ReadName();
    // R parameters: R followed by its number.
    if (name.size() > 1 && name[0] == 'R' && name.find_first_not_of("0123456789", 1) == std::string::npos)
      return names_.ReadName(name, {});
    if (name == "TRUE" || name == "FALSE") return SiemensValue::Number(name == "TRUE" ? 1.0 : 0.0);
    Skip();
    if (pos_ < text_.size() && text_[pos_] == '(') return Function(name, start);
    std::vector<SiemensIndex> indices;
    if (pos_ < text_.size() && text_[pos_] == '[') indices = Indices();
    return names_.ReadName(name, indices);
  }

  SiemensValue Function(const std::string& name, size_t start) {
    Nest nest(*this);
    ++pos_;  // (
    std::vector<double> args;
    for (;;) {
      args.push_back(Number(Comparison()));
      Skip();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      Expect(')');
      break;
    }
    auto need = [&](size_t n) {
      if (args.size() != n)
        Error(name + " takes " + std::to_string(n) + (n == 1 ? " value" : " values") + ", not " +
              std::to_string(args.size()));
    };
    const double a = args[0];
    auto checked = [&](double v) {
      if (!std::isfinite(v))
        StopRun(StopKind::kAlarm, name + " of " + SiemensRealText(a) + " has no value", kSiemensAlarmArithmetic);
      return SiemensValue::Number(v);
    };
    if (name == "ATAN2") {
      need(2);
      return checked(std::atan2(a, args[1]) / kDegree);
    }
    if (name == "POT") return need(1), checked(a * a);
    need(1);
    if (name == "SIN") return checked(std::sin(a * kDegree));
    if (name == "COS") return checked(std::cos(a * kDegree));
    if (name == "TAN") return checked(std::tan(a * kDegree));
    if (name == "ASIN") return checked(a >= -1 && a <= 1 ? std::asin(a) / kDegree : NAN);
    if (name == "ACOS") return checked(a >= -1 && a <= 1 ? std::acos(a) / kDegree : NAN);
    if (name == "SQRT") return checked(a >= 0 ? std::sqrt(a) : NAN);
    if (name == "ABS") return checked(std::fabs(a));
    if (name == "TRUNC") return checked(std::trunc(a));
    if (name == "ROUND") return checked(std::round(a));
    pos_ = start;
    StopRun(StopKind::kAlarm, "NAME NOT DEFINED: " + name + " is no function the control knows", kSiemensAlarmUnknownName);
  }

 public:
  std::vector<SiemensIndex> Indices() {
    Nest nest(*this);
    ++pos_;  // [
    std::vector<SiemensIndex> out;
    for (;;) {
      Skip();
      SiemensIndex index;
      // A bare name as the index (X in $AA_MW[X], TR in $P_ACTFRAME[X,TR]).
      size_t end = pos_;
      while (end < text_.size() && IsSiemensNameChar(text_[end])) ++end;
      size_t after = end;
      while (after < text_.size() && text_[after] == ' ') ++after;
      const bool bare = end > pos_ && IsSiemensNameStart(text_[pos_]) && after < text_.size() &&
                        (text_[after] == ',' || text_[after] == ']');
      const std::string word(text_.substr(pos_, end - pos_));
      const bool rParameter = word.size() > 1 && word[0] == 'R' && word.find_first_not_of("0123456789", 1) == std::string::npos;
      if (bare && !rParameter) {
        index.name = true;
        index.word = ReadName();
      } else {
        index.number = Number(Comparison());
      }
      out.push_back(index);
      Skip();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      Expect(']');
      return out;
    }
  }

  std::string ReadName() {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsSiemensNameChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

 private:
  // Brackets of every kind count towards the nesting limit.
  struct Nest {
    explicit Nest(Parser& p) : parser(p) {
      if (++parser.depth_ > kSiemensNesting)
        Error("brackets, signs and NOT nest more than " + std::to_string(kSiemensNesting) + " levels deep");
    }
    ~Nest() { --parser.depth_; }
    Parser& parser;
  };

  double ReadNumber() {
    const size_t start = pos_;
    while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) ++pos_;
    std::string digits(text_.substr(start, pos_ - start));
    if (digits == "." || std::count(digits.begin(), digits.end(), '.') > 1) Error("\"" + digits + "\" is no number");
    // The exponent: EX, a sign, digits (1.5EX-05).
    if (text_.substr(pos_, 2) == "EX") {
      size_t p = pos_ + 2;
      std::string exponent;
      if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) exponent += text_[p++];
      const size_t digitsStart = p;
      while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) exponent += text_[p++];
      if (p == digitsStart) Error("the exponent EX of " + digits + " has no digits");
      digits += "e" + exponent;
      pos_ = p;
    }
    const double v = std::strtod(digits.c_str(), nullptr);
    if (!std::isfinite(v)) StopRun(StopKind::kAlarm, digits + " is beyond the range of a REAL", kSiemensAlarmArithmetic);
    return v;
  }

  double Number(const SiemensValue& v) {
    if (v.text) StopRun(StopKind::kAlarm, "the text \"" + v.string + "\" stands where a number must", kSiemensAlarmArithmetic);
    if (!std::isfinite(v.number)) StopRun(StopKind::kAlarm, "the result is beyond the range of a REAL", kSiemensAlarmArithmetic);
    return v.number;
  }

  // An operator word (AND, DIV ...) standing alone.
  bool Word(std::string_view word) {
    Skip();
    if (text_.substr(pos_, word.size()) != word) return false;
    const size_t end = pos_ + word.size();
    if (end < text_.size() && IsSiemensNameChar(text_[end])) return false;
    pos_ = end;
    return true;
  }

  void Expect(char c) {
    Skip();
    if (pos_ >= text_.size() || text_[pos_] != c) Error(std::string("a \"") + c + "\" is missing in the expression");
    ++pos_;
  }

  void Skip() { SkipSiemensBlanks(text_, pos_); }

  std::string_view text_;
  size_t pos_;
  SiemensNames& names_;
  int depth_ = 0;
};

}  // namespace

std::string SiemensRealText(double v) {
  if (v == 0.0) return "0";
  char text[48];
  std::snprintf(text, sizeof text, "%.10G", v);
  std::string s = text;
  const size_t e = s.find('E');
  std::string mantissa = s.substr(0, e), exponent = e == std::string::npos ? "" : s.substr(e + 1);
  if (mantissa.find('.') != std::string::npos) {
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return exponent.empty() ? mantissa : mantissa + "EX" + exponent;
}

std::string SiemensValue::AsText() const { return text ? string : SiemensRealText(number); }

bool IsSiemensNameStart(char c) { return std::isupper(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool IsSiemensNameChar(char c) { return IsSiemensNameStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

void SkipSiemensBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

SiemensValue EvaluateSiemens(std::string_view text, size_t& pos, SiemensNames& names) {
  Parser parser(text, pos, names);
  SiemensValue v = parser.Comparison();
  pos = parser.pos();
  return v;
}

SiemensReference ReadSiemensReference(std::string_view text, size_t& pos, SiemensNames& names) {
  SkipSiemensBlanks(text, pos);
  if (pos >= text.size() || !IsSiemensNameStart(text[pos])) Error("a variable's name must stand here");
  Parser parser(text, pos, names);
  SiemensReference ref;
  ref.name = parser.ReadName();
  size_t p = parser.pos();
  SkipSiemensBlanks(text, p);
  if (p < text.size() && text[p] == '[') {
    Parser indexer(text, p, names);
    ref.indices = indexer.Indices();
    p = indexer.pos();
  }
  pos = p;
  return ref;
}

}  // namespace kolvane::simulation
