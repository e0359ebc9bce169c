/*
 * Turns part program text into lists of cleaned-up blocks and interprets them one at a time. Load
 * fills programs_; Run hands the current block of the top frame in frames_ to Execute, then moves
 * on, stops or fails by the Step it gets back. Execute parses by recursive descent, Expression
 * over Term over Factor, along text_ and cursor_. A parser that fails stores its message through
 * Fail, which reads the top frame, so parsing needs a frame on the stack. Low variable numbers
 * live in that frame, higher ones in the controller.
 */
#include "focas/program_player.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <numbers>

namespace kolvane::focas {

namespace {

// Blocks one Run may take without a dwell or a wait before it counts as an endless loop.
constexpr int64_t kBlocksPerRun = 100000;
// The highest variable number a program can name (numbers travel in 16 bits).
constexpr int kLastVariable = INT16_MAX;
// The variable of the vacant value.
constexpr int kNullVariable = 0;
// G codes the player runs; every other one does nothing.
constexpr double kDwellCode = 4.0;
// Compared as doubles because Number yields one: "G04" and "G4" both read 4, while "G65.1" is not
// a macro call.
constexpr double kMacroCallCode = 65.0;
// M codes: end of program and return from a macro.
constexpr int kEndCode = 30;
constexpr int kEndCodeShort = 2;
constexpr int kReturnCode = 99;

// The local variable of each argument letter of a macro call (argument assignment I);
// 0 for a letter that is no argument.
constexpr int kArgumentVariable[26] = {
    1,  2,  3,  7,  8,  9,  0, 11, 4,  5,  6,  0,  13,  // A to M
    0,  0,  0,  17, 18, 19, 20, 21, 22, 23, 24, 25, 26,  // N to Z
};

// The cast keeps a negative char away from isdigit, which is undefined for it.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// A line as the control reads it: comments and blanks dropped, letters upper-cased.
std::string Normalise(std::string_view line) {
  std::string block;
  // The state starts afresh with each line, so an unclosed "(" swallows the rest of its own line
  // and no more. "n10 #101 = 5 (depth)" becomes "N10#101=5".
  bool comment = false;
  for (char c : line) {
    if (comment) {
      comment = c != ')';
    } else if (c == '(') {
      comment = true;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      block += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return block;
}

// The number of the leading digits of text after position at (no digits: nullopt).
std::optional<int> LeadingNumber(std::string_view text, size_t at) {
  // At most nine digits are taken, so the value stays within int for atoi; a tenth digit is left
  // unread.
  size_t end = at;
  while (end < text.size() && IsDigit(text[end]) && end - at < 9) ++end;
  if (end == at) return std::nullopt;
  return std::atoi(std::string(text.substr(at, end - at)).c_str());
}

}  // namespace

bool ProgramPlayer::Load(std::string_view text) {
  // Gathered apart from programs_ and moved over at the end, so a number that repeats late in the
  // text leaves the programs loaded before untouched.
  std::vector<Program> added;
  int line = 0;
  size_t at = 0;
  // The "<=" admits a last line without a line feed. In "A\nB", at goes 0, 2, 4, and 4 is past the
  // size of 3.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string block = Normalise(text.substr(at, end - at));
    at = end + 1;
    // Counted before blank lines are skipped, so that messages give the line as the text has it.
    ++line;
    if (block.empty() || block == "%") continue;
    if (block[0] == 'O' && block.size() > 1 && IsDigit(block[1])) {
      const int number = *LeadingNumber(block, 1);
      size_t index = 0;
      bool repeated = FindProgram(number, &index) != nullptr;
      // FindProgram knows the programs of earlier loads; this loop covers those of the present
      // text.
      for (const Program& p : added) repeated = repeated || p.number == number;
      if (repeated) {
        error_ = "line " + std::to_string(line) + ": program O" + std::to_string(number) + " is loaded already";
        return false;
      }
      added.push_back({number, {}, {}, {}});
      continue;
    }
    // Blocks ahead of an O number open a program numbered -1. A G65 cannot call it by that number,
    // since Number reads no sign.
    if (added.empty()) added.push_back({-1, {}, {}, {}});
    Program& program = added.back();
    if (block[0] == 'N') {
      // The label gets the index of the block about to be added. emplace keeps the first entry, so
      // a jump to a repeated N number goes to its first block.
      if (std::optional<int> label = LeadingNumber(block, 1)) program.labels.emplace(*label, program.blocks.size());
    }
    program.blocks.push_back(block);
    program.lines.push_back(line);
  }
  for (Program& p : added) programs_.push_back(std::move(p));
  return true;
}

void ProgramPlayer::SetHandOverMacro(int number, int variable) { hand_over_ = std::make_pair(number, variable); }

// Gives the index as well as the pointer because frames store indices, which stay valid when a
// later Load makes programs_ grow. When nothing matches, *index keeps its value.
const ProgramPlayer::Program* ProgramPlayer::FindProgram(int number, size_t* index) const {
  for (size_t i = 0; i < programs_.size(); ++i) {
    if (programs_[i].number == number) {
      *index = i;
      return &programs_[i];
    }
  }
  return nullptr;
}

ProgramPlayer::State ProgramPlayer::Run() {
  // An end or a failure is final: further calls return the same state and run nothing.
  if (state_ == State::kEnded || state_ == State::kFailed) return state_;
  // True until the first block is due; the main program's frame is not popped afterwards, as M99
  // there ends the run instead.
  if (frames_.empty()) {
    if (programs_.empty()) {
      error_ = "no program loaded";
      return state_ = State::kFailed;
    }
    frames_.push_back({0, 0, {}});
  }
  for (int64_t run = 0; run < kBlocksPerRun; ++run) {
    // Execute may push or pop frames and so invalidate this reference, which is why the switch
    // below asks for frames_.back() again.
    Frame& frame = frames_.back();
    const Program& program = programs_[frame.program];
    if (frame.block >= program.blocks.size()) {
      // Running off the end is a normal finish for the main program alone; a called one has to
      // return by M99.
      if (frames_.size() == 1) return state_ = State::kEnded;
      error_ = "program O" + std::to_string(program.number) + " ends without M99";
      return state_ = State::kFailed;
    }
    ++blocks_;
    switch (Execute(program.blocks[frame.block])) {
      case Step::kNext: ++frames_.back().block; break;
      // These steps have already set the block index; another increment would skip a block.
      case Step::kJumped:
      case Step::kCalled:
      case Step::kReturned: break;
      // A dwell moves past its block before stopping. A wait leaves the index alone, so the next
      // Run executes the same G65 again and it counts again in blocks_.
      case Step::kDwell: ++frames_.back().block; return state_ = State::kDwelling;
      case Step::kWait: return state_ = State::kWaiting;
      case Step::kEnd: return state_ = State::kEnded;
      case Step::kFail: return state_ = State::kFailed;
    }
  }
  error_ = "no dwell or wait in " + std::to_string(kBlocksPerRun) + " blocks";
  return state_ = State::kFailed;
}

ProgramPlayer::Step ProgramPlayer::Fail(std::string what) {
  // The frame must still stand on the failing block, so a macro call checks its depth before it
  // advances the caller. A later Fail replaces an earlier text: a bad GOTO target ends as "a label
  // number expected", whatever the number parser said.
  const Frame& frame = frames_.back();
  const Program& program = programs_[frame.program];
  error_ = "line " + std::to_string(program.lines[frame.block]) + " (" + program.blocks[frame.block] + "): " + what;
  return Step::kFail;
}

ProgramPlayer::Step ProgramPlayer::Execute(const std::string& block) {
  text_ = block;
  cursor_ = 0;
  // The label was recorded by Load and is skipped here; a block that is nothing but a label does
  // nothing.
  if (text_[0] == 'N' && text_.size() > 1 && IsDigit(text_[1])) {
    ++cursor_;
    while (!AtEnd() && IsDigit(text_[cursor_])) ++cursor_;
  }
  if (AtEnd()) return Step::kNext;

  auto jump = [&](double label) {
    const Program& program = programs_[frames_.back().program];
    auto it = program.labels.find(static_cast<int>(label));
    // The whole-number test matters because the cast drops fractions: GOTO 10.5 would otherwise
    // land on N10.
    if (label != std::floor(label) || it == program.labels.end())
      return Fail("no block N" + std::to_string(static_cast<long long>(label)) + " in this program");
    frames_.back().block = it->second;
    return Step::kJumped;
  };

  const char c = text_[cursor_];
  if (c == '#') {
    int number = 0;
    Value value;
    if (!VariableNumber(&number)) return Step::kFail;
    if (!Accept("=")) return Fail("\"=\" expected");
    if (!Expression(&value)) return Step::kFail;
    if (!AtEnd()) return Fail("unexpected \"" + std::string(text_.substr(cursor_)) + "\"");
    // A vacant result is passed on as it is, so "#101=#0" makes #101 vacant rather than 0.
    return Write(number, value) ? Step::kNext : Step::kFail;
  }
  if (Accept("IF[")) {
    bool holds = false;
    Value label;
    if (!Condition(&holds)) return Step::kFail;
    if (!Accept("]") || !Accept("GOTO")) return Fail("only IF[...] GOTO is played");
    // The label is parsed before the condition is applied, so a malformed one fails even when no
    // jump is due. Whether the label exists is checked only on a jump.
    if (!Expression(&label) || !label || !AtEnd()) return Fail("a label number expected");
    return holds ? jump(*label) : Step::kNext;
  }
  if (Accept("GOTO")) {
    Value label;
    if (!Expression(&label) || !label || !AtEnd()) return Fail("a label number expected");
    return jump(*label);
  }
  if (c == 'G') {
    ++cursor_;
    double code = 0;
    if (!Number(&code)) return Fail("a G code expected");
    if (code == kDwellCode) {
      Value time;
      // P counts milliseconds and X seconds: "G4P500" and "G4X0.5" both add 500. With neither,
      // nothing is added but the player still stops.
      if (Accept("P")) {
        if (!Expression(&time)) return Step::kFail;
        dwell_ms_ += std::llround(time.value_or(0.0));
      } else if (Accept("X")) {
        if (!Expression(&time)) return Step::kFail;
        dwell_ms_ += std::llround(time.value_or(0.0) * 1000.0);
      }
      return Step::kDwell;
    }
    if (code != kMacroCallCode) return Step::kNext;
    double called = 0;
    if (!Accept("P") || !Number(&called)) return Fail("G65 without P");
    // The arguments go into a new frame while the caller's is still on top, so "A#5" reads the
    // caller's #5 and stores it in the macro's #1. Letters not given leave their variables vacant.
    Frame frame{0, 0, {}};
    while (!AtEnd()) {
      const char letter = text_[cursor_++];
      const int variable = IsLetter(letter) ? kArgumentVariable[letter - 'A'] : 0;
      if (variable == 0) return Fail(std::string("no argument ") + letter);
      if (!Expression(&frame.locals[variable])) return Step::kFail;
    }
    const int number = static_cast<int>(called);
    if (FindProgram(number, &frame.program) != nullptr) {
      // frames_ includes the main program: the fourth nested call finds 4 frames and passes, the
      // fifth finds 5 and fails.
      if (frames_.size() > kMostCallLevels) return Fail("macro calls nested deeper than four levels");
      // The caller advances before the push hides its frame, so that M99 resumes after the G65 and
      // does not repeat it.
      ++frames_.back().block;
      frames_.push_back(frame);
      return Step::kCalled;
    }
    // Reached only when no loaded program has the number, so a loaded one takes precedence over
    // the registered hand-over macro. A vacant or zero variable lets the program go on.
    if (hand_over_ && hand_over_->first == number) {
      const Value code_waiting = Read(hand_over_->second);
      if (code_waiting && *code_waiting != 0.0) return Step::kWait;
    }
    return Step::kNext;
  }
  if (c == 'M') {
    ++cursor_;
    const std::optional<int> code = LeadingNumber(text_, cursor_);
    if (!code) return Fail("an M code expected");
    if (*code == kEndCode || *code == kEndCodeShort) return Step::kEnd;
    if (*code != kReturnCode) return Step::kNext;
    if (frames_.size() == 1) return Step::kEnd;
    frames_.pop_back();
    return Step::kReturned;
  }
  return Step::kNext;
}

// Moves the cursor only on a full match, so callers can try alternatives in turn. cursor_ stays
// within the text's length, beyond which substr would throw.
bool ProgramPlayer::Accept(std::string_view word) {
  if (text_.substr(cursor_, word.size()) != word) return false;
  cursor_ += word.size();
  return true;
}

bool ProgramPlayer::Number(double* out) {
  const size_t start = cursor_;
  bool point = false;
  // Takes no sign and stops at a second point: "1.2.3" yields 1.2 and leaves ".3". Both "5." and
  // ".5" are numbers.
  while (!AtEnd() && (IsDigit(text_[cursor_]) || (text_[cursor_] == '.' && !point))) {
    point = point || text_[cursor_] == '.';
    ++cursor_;
  }
  const std::string digits(text_.substr(start, cursor_ - start));
  if (digits.empty() || digits == ".") {
    Fail("a number expected");
    return false;
  }
  *out = std::strtod(digits.c_str(), nullptr);
  return true;
}

bool ProgramPlayer::VariableNumber(int* out) {
  if (!Accept("#")) {
    Fail("\"#\" expected");
    return false;
  }
  double number = 0;
  if (Accept("[")) {
    Value value;
    if (!Expression(&value)) return false;
    if (!Accept("]")) {
      Fail("\"]\" expected");
      return false;
    }
    number = value.value_or(0.0);
  } else if (!Number(&number)) {
    return false;
  }
  // Checked before the cast to int, and the upper bound lets Read and Write narrow the number to
  // 16 bits unchanged.
  if (number != std::floor(number) || number < kNullVariable || number > kLastVariable) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    Fail(std::string("no variable #") + text);
    return false;
  }
  *out = static_cast<int>(number);
  return true;
}

// Groups from the left: 10-4-3 is 3. A lone term keeps its vacancy, while an operator turns it
// into a number, so "#0" is vacant but "#0+0" is 0.
bool ProgramPlayer::Expression(Value* out) {
  if (!Term(out)) return false;
  for (;;) {
    const bool add = Accept("+");
    if (!add && !Accept("-")) return true;
    Value right;
    if (!Term(&right)) return false;
    *out = add ? out->value_or(0.0) + right.value_or(0.0) : out->value_or(0.0) - right.value_or(0.0);
  }
}

bool ProgramPlayer::Term(Value* out) {
  if (!Factor(out)) return false;
  for (;;) {
    const bool multiply = Accept("*");
    if (!multiply && !Accept("/")) return true;
    Value right;
    if (!Factor(&right)) return false;
    // A vacant divisor counts as 0 and fails here too.
    if (!multiply && right.value_or(0.0) == 0.0) {
      Fail("division by zero");
      return false;
    }
    *out = multiply ? out->value_or(0.0) * right.value_or(0.0) : out->value_or(0.0) / right.value_or(0.0);
  }
}

bool ProgramPlayer::Factor(Value* out) {
  constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
  // The sign binds to the next factor and may repeat. It also turns a vacant value into a number.
  if (Accept("-") || Accept("+")) {
    const bool negative = text_[cursor_ - 1] == '-';
    Value value;
    if (!Factor(&value)) return false;
    *out = negative ? -value.value_or(0.0) : value.value_or(0.0);
    return true;
  }
  enum class Bracket { kNone, kPlain, kSine, kCosine };
  const Bracket bracket = Accept("[")      ? Bracket::kPlain
                          : Accept("SIN[") ? Bracket::kSine
                          : Accept("COS[") ? Bracket::kCosine
                                           : Bracket::kNone;
  if (bracket != Bracket::kNone) {
    Value value;
    if (!Expression(&value)) return false;
    if (!Accept("]")) {
      Fail("\"]\" expected");
      return false;
    }
    const double radians = value.value_or(0.0) * kRadiansPerDegree;
    // Plain brackets pass a vacant value through, so "[#0]" still equals "#0"; the functions take
    // it as 0 degrees.
    if (bracket == Bracket::kPlain)
      *out = value;
    else
      *out = bracket == Bracket::kSine ? std::sin(radians) : std::cos(radians);
    return true;
  }
  if (!AtEnd() && text_[cursor_] == '#') {
    int number = 0;
    if (!VariableNumber(&number)) return false;
    *out = Read(number);
    return true;
  }
  double number = 0;
  if (!Number(&number)) return false;
  *out = number;
  return true;
}

bool ProgramPlayer::Condition(bool* out) {
  Value left, right;
  if (!Expression(&left)) return false;
  static constexpr std::string_view kOperators[] = {"EQ", "NE", "GT", "GE", "LT", "LE"};
  // The position in kOperators selects the comparison below, so the two must keep the same order.
  size_t op = 0;
  while (op < std::size(kOperators) && !Accept(kOperators[op])) ++op;
  if (op == std::size(kOperators)) {
    Fail("EQ, NE, GT, GE, LT or LE expected");
    return false;
  }
  if (!Expression(&right)) return false;
  // The ordering tests use these numbers, the equality tests the optionals themselves. With #1
  // vacant, "#1EQ0" is false but "#1GE0" is true.
  const double a = left.value_or(0.0), b = right.value_or(0.0);
  switch (op) {
    case 0: *out = left == right; break;  // a vacant value equals only a vacant one
    case 1: *out = left != right; break;
    case 2: *out = a > b; break;
    case 3: *out = a >= b; break;
    case 4: *out = a < b; break;
    default: *out = a <= b; break;
  }
  return true;
}

ProgramPlayer::Value ProgramPlayer::Read(int number) {
  if (number == kNullVariable) return std::nullopt;
  if (number <= kLocalVariables) return frames_.back().locals[static_cast<size_t>(number)];
  // The raw pair is examined first because Variable decodes whatever is stored, the vacant pair
  // included, into a number.
  const std::optional<MacroPair> pair = controller_.VariablePair(static_cast<int16_t>(number));
  if (!pair || *pair == kVacantPair) return std::nullopt;
  return controller_.Variable(static_cast<int16_t>(number));
}

bool ProgramPlayer::Write(int number, Value value) {
  if (number == kNullVariable) {
    Fail("#0 cannot be set");
    return false;
  }
  if (number <= kLocalVariables) {
    frames_.back().locals[static_cast<size_t>(number)] = value;
  } else if (value) {
    // The controller stores a rounded pair, unlike the locals, which keep the full double: with
    // decimal macro values, 1/3 comes back as 0.33333333.
    controller_.SetVariable(static_cast<int16_t>(number), *value);
  } else {
    controller_.SetVariablePair(static_cast<int16_t>(number), kVacantPair);
  }
  return true;
}

}  // namespace kolvane::focas
