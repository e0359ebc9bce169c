#include "simulation/siemens_control.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "simulation/simulation_stop.h"

namespace kolvane::simulation {

namespace {

[[noreturn]] void Error(std::string message) { StopRun(StopKind::kError, std::move(message)); }
[[noreturn]] void UnknownName(const std::string& name) {
  StopRun(StopKind::kAlarm, "NAME NOT DEFINED: " + name, kSiemensAlarmUnknownName);
}

// The variables the cycles of family 64 leave their results in and read the
// radius from, by the numbers the reference cycles use.
constexpr const char* kOrvNames[] = {"ORVX", "ORVY", "ORVZ", "ORVR"};
constexpr int kReportRadius = 4;
constexpr size_t kRParameters = 1000;
constexpr size_t kRecordLength = 199;  // ORVWRITE's STRING[199]

// Whether text at pos is an address letter with its value (G17, X-1.5, R24=2, L9810).
bool AddressAt(std::string_view text, size_t pos) {
  if (pos + 1 >= text.size() || std::string_view("ABCDFGIJKLMNRSTXYZ").find(text[pos]) == std::string_view::npos)
    return false;
  const char next = text[pos + 1];
  return std::isdigit(static_cast<unsigned char>(next)) || next == '=' || next == '.' || next == '-';
}

// The number of an R parameter's name (R24); alarm for one beyond R999.
size_t RNumber(const std::string& name) {
  if (name.size() > 4) StopRun(StopKind::kAlarm, name + " is beyond R999", kSiemensAlarmIndex);
  const size_t n = std::stoul(name.substr(1));
  if (n >= kRParameters) StopRun(StopKind::kAlarm, name + " is beyond R999", kSiemensAlarmIndex);
  return n;
}

double Shortest(double from, double to) {
  double d = std::remainder(to - from, 360.0);
  return from + d;
}

}  // namespace

// What one block's address words ask for.
struct SiemensControl::Words {
  std::vector<int> g, m;
  std::optional<double> axis[kAxisCount];
  bool directAxis[kAxisCount] = {};  // A=DC(...)
  std::optional<double> i, j, k, f, t, d;
  bool supa = false;
};

SiemensControl::SiemensControl(std::string program, const PartModel& part, const SiemensSetup& setup)
    : setup_(setup), machine_(part, store_, setup.machine), cycles_([&] {
        CycleSetup c = setup.cycles;
        if (setup.family != 4) c.resultX = 1, c.resultY = 2, c.resultZ = 3, c.probeRadius = kReportRadius;
        else c.probeRadius += kSiemensRenpBase;
        return c;
      }()),
      r_(kRParameters, 0.0) {
  size_t start = 0;
  while (start <= program.size()) {
    size_t end = program.find('\n', start);
    if (end == std::string::npos) end = program.size();
    std::string line = program.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    original_.push_back(line);
    // The control reads names and addresses in either case; texts stay as written.
    bool quoted = false;
    for (char& c : line) {
      if (c == '"') quoted = !quoted;
      else if (!quoted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    lines_.push_back(std::move(line));
    start = end + 1;
  }
  for (size_t n = 0; n < lines_.size(); ++n) {
    const std::string& l = lines_[n];
    size_t p = 0;
    SkipSiemensBlanks(l, p);
    size_t e = p;
    while (e < l.size() && IsSiemensNameChar(l[e])) ++e;
    if (e == p || e >= l.size() || l[e] != ':' || !IsSiemensNameStart(l[p])) continue;
    const std::string label = l.substr(p, e - p);
    if (!labels_.emplace(label, n).second)
      problems_.push_back("line " + std::to_string(n + 1) + ": the label " + label + " is defined twice");
  }
  // The control's global user data that the programs use.
  variables_["ORV_VINT"] = {std::vector<double>(5, 0.0), true, true};
  variables_["ORV_FILE"] = {{0.0}, true, false};
  variables_["ORV_PRGISMETRIC"] = {{setup.machine.metric ? 1.0 : 0.0}, true, false};
  variables_["RENC"] = {std::vector<double>(1000, 0.0), false, true};
  variables_["RENP"] = {std::vector<double>(1000, 0.0), false, true};
  if (setup.family == 4 && setup_.cycles.probeRadius >= 0 && setup_.cycles.probeRadius < 1000)
    variables_["RENP"].values[static_cast<size_t>(setup_.cycles.probeRadius)] = setup.machine.stylusRadius;
}

RunResult SiemensControl::Run() {
  RunResult result;
  try {
    for (const auto& [n, v] : setup_.rParameters) {
      if (n < 0 || static_cast<size_t>(n) >= kRParameters)
        Error("the starting value of variable " + std::to_string(n) + ": the 840D control holds R0 to R999");
      r_[static_cast<size_t>(n)] = v;
    }
    while (!finished_) {
      if (next_ >= lines_.size()) {
        finished_ = true;
        run_.notes.push_back("line " + std::to_string(line_ + 1) + ": the program ends without M30, M02 or M17");
        break;
      }
      line_ = next_++;
      if (++run_.steps > setup_.stepLimit)
        StopRun(StopKind::kStepLimit, "more than " + std::to_string(setup_.stepLimit) +
                                          " blocks ran; the program may never end (a loop whose condition stays true?)");
      Execute(lines_[line_]);
    }
    result.finished = true;
  } catch (const SimulationStop& stop) {
    Stop s = stop.stop();
    // A starting value the control refuses stops the run before its first block.
    s.line = run_.steps == 0 ? 0 : line_ + 1;
    s.block = run_.steps == 0 || original_.empty() ? std::string() : original_[line_];
    result.stop = std::move(s);
  }
  run_.Report(result, machine_);
  return result;
}

void SiemensControl::Execute(std::string_view block) {
  size_t pos = 0;
  SkipSiemensBlanks(block, pos);
  if (pos < block.size() && (block[pos] == '%' || block[pos] == '/')) return;  // program start line, block delete off
  Words w;
  while (SkipSiemensBlanks(block, pos), pos < block.size() && block[pos] != ';') Statement(block, pos, w);
  Motion(w);
}

void SiemensControl::Statement(std::string_view block, size_t& pos, Words& w) {
  // A label ends with ":".
  {
    size_t e = pos;
    while (e < block.size() && IsSiemensNameChar(block[e])) ++e;
    if (e > pos && e < block.size() && block[e] == ':' && IsSiemensNameStart(block[pos])) {
      pos = e + 1;
      return;
    }
  }
  if (block[pos] == 'R' && AddressAt(block, pos) && std::isdigit(static_cast<unsigned char>(block[pos + 1]))) {
    // R24=1.5: an R parameter.
    size_t e = pos + 1;
    while (e < block.size() && std::isdigit(static_cast<unsigned char>(block[e]))) ++e;
    SiemensReference ref{std::string(block.substr(pos, e - pos)), {}};
    pos = e;
    SkipSiemensBlanks(block, pos);
    if (pos >= block.size() || block[pos] != '=') Error("an R parameter is set with \"=\" (" + ref.name + "=...)");
    ++pos;
    return Assign(ref, EvaluateSiemens(block, pos, *this));
  }
  if (AddressAt(block, pos)) {
    const char letter = block[pos++];
    double v = 0.0;
    if (block[pos] == '=') {
      ++pos;
      SkipSiemensBlanks(block, pos);
      const int axis = MachineState::AxisIndex(letter);
      if (axis >= 3 && block.substr(pos, 3) == "DC(") {
        pos += 2;
        v = EvaluateSiemens(block, pos, *this).number;
        w.directAxis[axis] = true;
      } else {
        const SiemensValue value = EvaluateSiemens(block, pos, *this);
        if (value.text) Error(std::string("the address ") + letter + " takes a number, not a text");
        v = value.number;
      }
    } else {
      size_t e = pos + (block[pos] == '-' ? 1 : 0);
      while (e < block.size() && (std::isdigit(static_cast<unsigned char>(block[e])) || block[e] == '.')) ++e;
      const std::string digits(block.substr(pos, e - pos));
      if (digits.empty() || digits == "-" || digits == "." || std::count(digits.begin(), digits.end(), '.') > 1)
        Error(std::string("the address ") + letter + " has no number");
      v = std::strtod(digits.c_str(), nullptr);
      pos = e;
    }
    auto whole = [&](const char* what) {
      if (v != std::floor(v) || v < 0 || v > 99999999)
        Error(std::string(1, letter) + SiemensRealText(v) + ": " + letter + " takes " + what + ", a whole number");
      return static_cast<int>(v);
    };
    switch (letter) {
      case 'G': w.g.push_back(static_cast<int>(std::lround(v * 10))); return;
      case 'M': w.m.push_back(whole("M code")); return;
      case 'L': return Subprogram(whole("program number"));
      case 'N': return;
      case 'F': w.f = v; return;
      case 'T': w.t = whole("tool number"); return;
      case 'D': w.d = whole("cutting edge"); return;
      case 'S': return;
      case 'I': w.i = v; return;
      case 'J': w.j = v; return;
      case 'K': w.k = v; return;
      default: break;
    }
    const int axis = MachineState::AxisIndex(letter);
    if (axis < 0 || machine_.AxisNumber(letter) == 0)
      Error(std::string("the machine has no ") + letter + " axis (its axes map does not name it)");
    w.axis[axis] = v;
    return;
  }
  if (!IsSiemensNameStart(block[pos])) Error(std::string("the control cannot read \"") + block[pos] + "\" here");
  size_t e = pos;
  while (e < block.size() && IsSiemensNameChar(block[e])) ++e;
  const std::string name(block.substr(pos, e - pos));
  if (name == "IF") {
    pos = e;
    const SiemensValue c = EvaluateSiemens(block, pos, *this);
    if (c.text) Error("IF takes a condition, not a text");
    SkipSiemensBlanks(block, pos);
    size_t g = pos;
    while (g < block.size() && IsSiemensNameChar(block[g])) ++g;
    const std::string how(block.substr(pos, g - pos));
    if (how != "GOTOF" && how != "GOTOB" && how != "GOTO")
      Error("IF is followed by GOTOF, GOTOB or GOTO and a label (the IF ... ENDIF form is not simulated)");
    pos = g;
    if (c.number != 0.0) return JumpTo(block, pos, how);
    SkipSiemensBlanks(block, pos);
    while (pos < block.size() && IsSiemensNameChar(block[pos])) ++pos;  // the label not taken
    return;
  }
  if (name == "GOTOF" || name == "GOTOB" || name == "GOTO") {
    pos = e;
    return JumpTo(block, pos, name);
  }
  if (name == "EXTERN") {
    pos = e;
    SkipSiemensBlanks(block, pos);
    size_t n = pos;
    while (n < block.size() && IsSiemensNameChar(block[n])) ++n;
    externs_.emplace_back(block.substr(pos, n - pos));
    pos = block.size();  // the parameter types
    return;
  }
  if (name == "DEF") {
    pos = e;
    SkipSiemensBlanks(block, pos);
    size_t t = pos;
    while (t < block.size() && IsSiemensNameChar(block[t])) ++t;
    const std::string type(block.substr(pos, t - pos));
    if (type != "REAL" && type != "INT" && type != "BOOL") Error("DEF " + type + ": the simulated control defines REAL, INT and BOOL");
    pos = t;
    for (;;) {
      SkipSiemensBlanks(block, pos);
      size_t n = pos;
      while (n < block.size() && IsSiemensNameChar(block[n])) ++n;
      if (n == pos) Error("DEF " + type + " names no variable");
      variables_[std::string(block.substr(pos, n - pos))] = {{0.0}, type != "REAL", false};
      pos = n;
      SkipSiemensBlanks(block, pos);
      if (pos < block.size() && block[pos] == ',') {
        ++pos;
        continue;
      }
      return;
    }
  }
  if (name == "STOPRE" || name == "TRAFOOF" || name == "TRAORI") {
    pos = e;
    return;
  }
  if (name == "SUPA") {
    pos = e;
    w.supa = true;
    return;
  }
  if (name == "MSG") {
    pos = e;
    const SiemensValue text = EvaluateSiemens(block, pos, *this);
    run_.notes.push_back("line " + std::to_string(line_ + 1) + ": message " + text.AsText());
    return;
  }
  if (std::find(externs_.begin(), externs_.end(), name) != externs_.end()) {
    pos = e;
    return Procedure(name, block, pos);
  }
  // An assignment.
  const SiemensReference ref = ReadSiemensReference(block, pos, *this);
  SkipSiemensBlanks(block, pos);
  if (pos >= block.size() || block[pos] != '=') {
    if (ref.name.rfind("ORV", 0) == 0 && pos < block.size() && block[pos] == '(')
      StopRun(StopKind::kAlarm, "NAME NOT DEFINED: " + ref.name + " is called without its EXTERN declaration",
              kSiemensAlarmUnknownName);
    UnknownName(ref.name);
  }
  ++pos;
  Assign(ref, EvaluateSiemens(block, pos, *this));
}

void SiemensControl::Assign(const SiemensReference& ref, const SiemensValue& v) {
  if (v.text) Error("the text \"" + v.string + "\" cannot be assigned to " + ref.name);
  if (ref.name.size() > 1 && ref.name[0] == 'R' && ref.name.find_first_not_of("0123456789", 1) == std::string::npos) {
    r_[RNumber(ref.name)] = v.number;
    return;
  }
  if (ref.name[0] == '$') StopRun(StopKind::kAlarm, ref.name + " is a system variable the program may only read", 12400);
  const auto it = variables_.find(ref.name);
  if (it == variables_.end()) UnknownName(ref.name);
  double* slot = Find(ref.name, ref.indices);
  // A REAL assigned to an INT is rounded, halves up.
  *slot = it->second.integer ? std::floor(v.number + 0.5) : v.number;
  if (it->second.integer && std::fabs(*slot) > 2147483647.0)
    StopRun(StopKind::kAlarm, SiemensRealText(v.number) + " is beyond the range of " + ref.name, kSiemensAlarmArithmetic);
}

double* SiemensControl::Find(const std::string& name, const std::vector<SiemensIndex>& indices) {
  const auto it = variables_.find(name);
  if (it == variables_.end()) return nullptr;
  Variable& var = it->second;
  if (!var.array) {
    if (!indices.empty()) Error(name + " is no array");
    return &var.values[0];
  }
  if (indices.size() != 1 || indices[0].name) Error(name + " takes one number in [ ]");
  const double i = indices[0].number;
  if (i != std::floor(i) || i < 0 || i >= static_cast<double>(var.values.size()))
    StopRun(StopKind::kAlarm, "ARRAY INDEX: " + name + "[" + SiemensRealText(i) + "] is outside 0 to " +
                                  std::to_string(var.values.size() - 1), kSiemensAlarmIndex);
  return &var.values[static_cast<size_t>(i)];
}

SiemensValue SiemensControl::ReadName(const std::string& name, const std::vector<SiemensIndex>& indices) {
  if (name.size() > 1 && name[0] == 'R' && name.find_first_not_of("0123456789", 1) == std::string::npos) {
    return SiemensValue::Number(r_[RNumber(name)]);
  }
  if (name[0] == '$') return SiemensValue::Number(AxisRead(name, indices));
  if (double* slot = Find(name, indices)) return SiemensValue::Number(*slot);
  UnknownName(name);
}

double SiemensControl::AxisRead(const std::string& name, const std::vector<SiemensIndex>& indices) {
  const bool frame = name == "$P_ACTFRAME";
  if (name != "$AA_MW" && name != "$AA_IW" && !frame) UnknownName(name);
  if (indices.empty() || !indices[0].name || indices[0].word.size() != 1 || indices.size() != (frame ? 2u : 1u))
    Error(name + (frame ? " takes an axis and TR or FI: [X,TR]" : " takes an axis: [X]"));
  const char letter = indices[0].word[0];
  const int axis = MachineState::AxisIndex(letter);
  if (axis < 0 || machine_.AxisNumber(letter) == 0) Error(std::string("the machine has no ") + letter + " axis");
  const size_t a = static_cast<size_t>(axis);
  if (frame) {
    if (indices[1].word == "TR") return machine_.Offset(a);
    if (indices[1].word == "FI") return 0.0;
    Error(name + "[" + letter + "," + indices[1].word + "]: the component is TR or FI");
  }
  // $AA_MW: where the last measurement triggered (workpiece coordinates).
  return name == "$AA_MW" ? machine_.skip[a] : machine_.Work()[a];
}

void SiemensControl::JumpTo(std::string_view block, size_t& pos, const std::string& how) {
  SkipSiemensBlanks(block, pos);
  size_t e = pos;
  while (e < block.size() && IsSiemensNameChar(block[e])) ++e;
  const std::string label(block.substr(pos, e - pos));
  if (label.empty()) Error(how + " names no label");
  const auto it = labels_.find(label);
  // GOTOF searches towards the end, GOTOB towards the start, GOTO first forwards.
  const bool found = it != labels_.end() &&
                     (how == "GOTOF" ? it->second > line_ : how == "GOTOB" ? it->second < line_ : true);
  if (!found)
    StopRun(StopKind::kAlarm, "JUMP DESTINATION NOT FOUND: " + how + " " + label +
                                  (it != labels_.end() ? " (the label lies the other way)" : ""),
            kSiemensAlarmJump);
  next_ = it->second;
  pos = block.size();  // the jump ends the block
}

}  // namespace kolvane::simulation

namespace kolvane::simulation {

void SiemensControl::Procedure(const std::string& name, std::string_view block, size_t& pos) {
  SkipSiemensBlanks(block, pos);
  if (pos >= block.size() || block[pos] != '(') Error(name + " is called with its values in ( )");
  ++pos;
  std::vector<SiemensValue> args;
  for (;;) {
    args.push_back(EvaluateSiemens(block, pos, *this));
    SkipSiemensBlanks(block, pos);
    if (pos < block.size() && block[pos] == ',') {
      ++pos;
      continue;
    }
    if (pos >= block.size() || block[pos] != ')') Error("a \")\" is missing after the values of " + name);
    ++pos;
    break;
  }
  auto numbers = [&](size_t n) {
    if (args.size() != n) Error(name + " takes " + std::to_string(n) + " values, not " + std::to_string(args.size()));
    for (const SiemensValue& a : args)
      if (a.text) Error(name + " takes numbers, not the text \"" + a.string + "\"");
  };
  if (name == "ORVWRITE") {
    if (args.size() != 2 || args[0].text) Error("ORVWRITE takes the file and the record: ORVWRITE(ORV_FILE, \"...\")");
    const std::string record = args[1].AsText();
    if (args[0].number == -1.0) {
      if (record != "DELETE RESULT.MPF") Error("ORVWRITE(-1, ...) takes the command \"DELETE RESULT.MPF\"");
      run_.output.clear();  // the result file starts anew
      run_.printedLines = 0;
      return;
    }
    if (args[0].number < 0) Error("ORVWRITE writes to a file number of 0 or more, or -1 with a command");
    if (record.size() > kRecordLength)
      Error("the record is " + std::to_string(record.size()) + " characters long; ORVWRITE takes STRING[199]");
    run_.output += record;
    run_.output += '\n';
    ++run_.printedLines;
    return;
  }
  if (name == "ORVMOVE" || name == "ORVPROBE") {
    numbers(4);
    if (!cycles_.probeOn()) cycles_.Run(kCycleProbeOn, {}, *this);
    Arguments a{};
    a[24] = Value::Of(args[0].number), a[25] = Value::Of(args[1].number), a[26] = Value::Of(args[2].number);
    a[9] = Value::Of(args[3].number);
    if (name == "ORVMOVE") return cycles_.Run(kCycleProtectedMove, a, *this);
    a[3] = Value::Of(1.0);  // the point form: straight from the probe towards the point
    return cycles_.Run(kCycleVectorMeasure, a, *this);
  }
  Error(name + " turns a wrist, which the simulated control does not have");
}

void SiemensControl::Subprogram(int number) {
  if (!cycles_.Has(number))
    Error("L" + std::to_string(number) + " is neither a cycle of the simulated control nor a program it holds");
  Arguments a{};
  if (number == kCycleProtectedMove || number == kCycleVectorMeasure)
    a[24] = Value::Of(r_[24]), a[25] = Value::Of(r_[25]), a[26] = Value::Of(r_[26]);
  if (number == kCycleVectorMeasure) {
    if (r_[3] != 1.0)
      StopRun(StopKind::kAlarm, "L9821 measures towards R24 R25 R26 with R3=1; R3 is " + SiemensRealText(r_[3]),
              kAlarmBadArguments);
    a[3] = Value::Of(1.0);
  }
  cycles_.Run(number, a, *this);
}

void SiemensControl::Motion(const Words& w) {
  bool dwell = false, end = false;
  for (int g : w.g) {
    switch (g) {
      case 0: case 10: case 20: case 30: machine_.motion = g / 10; break;
      case 40: dwell = true; break;
      case 170: case 180: case 190: machine_.plane = g / 10; break;
      case 540: case 550: case 560: case 570: machine_.workOffset = g / 10 - 54; break;
      case 5000: machine_.workOffset = 0; break;
      case 900: case 910: machine_.distance = g / 10; break;
      case 940: case 400: break;
      case 7000: case 7100:
        if ((g == 7100) != setup_.machine.metric)
          Error(std::string(g == 7000 ? "G700 (inch)" : "G710 (millimetres)") +
                ": the simulated control works in " + (setup_.machine.metric ? "millimetres" : "inches"));
        break;
      default: {
        char code[16];
        std::snprintf(code, sizeof code, "G%g", g / 10.0);
        Error(std::string(code) + " is no G code the simulated control knows");
      }
    }
  }
  if (w.t) machine_.selectedTool = static_cast<int>(*w.t);
  for (int m : w.m) {
    switch (m) {
      case 6: machine_.tool = machine_.selectedTool; break;
      case 0: case 1: run_.notes.push_back("line " + std::to_string(line_ + 1) + ": M" + std::to_string(m) + " (program stop), run on"); break;
      case 2: case 17: case 30: end = true; break;
      case 3: case 4: case 5: case 8: case 9: case 19: break;
      default: Error("M" + std::to_string(m) + " is no M code the simulated control knows");
    }
  }
  if (dwell) {
    if (!w.f) Error("G4 dwells for the seconds of its F word (G4 F1.0)");
    machine_.Dwell(*w.f);
    for (int i : setup_.hostClears)
      if (i >= 0 && i < 5) variables_["ORV_VINT"].values[static_cast<size_t>(i)] = 0.0;
  } else if (w.f) {
    machine_.feed = *w.f;
  }

  AxisValues target = machine_.machine();
  const AxisValues work = machine_.Work();
  bool moves = false;
  for (size_t i = 0; i < kAxisCount; ++i) {
    if (!w.axis[i]) continue;
    const double v = *w.axis[i];
    moves = true;
    if (w.supa) {
      // SUPA: machine coordinates, counted from the home position the program starts at.
      const Vec3& home = setup_.machine.start;
      target[i] = v + (i == 0 ? home.x : i == 1 ? home.y : i == 2 ? home.z : 0.0);
    } else if (w.directAxis[i]) {
      target[i] = Shortest(work[i], v) + machine_.Offset(i);
    } else {
      target[i] = (machine_.distance == 91 ? work[i] + v : v) + machine_.Offset(i);
    }
  }
  const bool arc = machine_.motion == 2 || machine_.motion == 3;
  if (!arc && (w.i || w.j || w.k)) Error("I, J, K belong to a circular move (G2, G3)");
  if (moves || (arc && (w.i || w.j || w.k))) {
    if (machine_.motion != 0 && machine_.feed <= 0.0)
      StopRun(StopKind::kAlarm, "NO FEEDRATE PROGRAMMED (no F before this move)", 10860);
    MachineState::Result r;
    if (!arc) {
      r = machine_.MoveLinear(target, machine_.motion == 0 ? TravelKind::kRapid : TravelKind::kFeed,
                              machine_.motion == 0 ? 0.0 : machine_.feed, line_ + 1);
    } else {
      // I, J, K: the centre from the start, in the active plane.
      const AxisValues& from = machine_.machine();
      Vec3 centre{from[0] + w.i.value_or(0.0), from[1] + w.j.value_or(0.0), from[2] + w.k.value_or(0.0)};
      const int plane = machine_.plane;
      if ((plane == 17 && w.k) || (plane == 18 && w.j) || (plane == 19 && w.i))
        Error("the centre word lies outside the plane G" + std::to_string(plane));
      for (size_t i = 3; i < kAxisCount; ++i)
        if (w.axis[i]) Error(std::string("a circular move (G") + std::to_string(machine_.motion) + " is in effect) cannot turn the " + kAxisLetters[i] + " axis");
      r = machine_.MoveArc(target, centre, machine_.motion == 2, machine_.feed, line_ + 1);
    }
    if (r.contact) {
      char where[96];
      const Vec3 at = machine_.ToWork(r.contact->centre);
      std::snprintf(where, sizeof where, "X%.4f Y%.4f Z%.4f", at.x, at.y, at.z);
      StopRun(StopKind::kCollision, "the stylus meets " + machine_.FeatureName(r.contact->feature) + " at " + where +
                                        " in a move that does not protect it (G" + std::to_string(machine_.motion) + ")");
    }
  }
  if (end) finished_ = true;
}

Value SiemensControl::Read(int variable) {
  if (setup_.family == 4) {
    const bool renp = variable >= kSiemensRenpBase;
    return Value::Of(*Find(renp ? "RENP" : "RENC", {{false, static_cast<double>(renp ? variable - kSiemensRenpBase : variable), {}}}));
  }
  // The procedures compensate by the calibrated stylus radius, whatever ORVR holds.
  if (variable == kReportRadius) return Value::Of(setup_.machine.stylusRadius);
  if (variable < 1 || variable > 3) Error("the cycle reads variable " + std::to_string(variable) + ", which is none of ORVX, ORVY, ORVZ");
  double* slot = Find(kOrvNames[variable - 1], {});
  if (slot == nullptr) UnknownName(kOrvNames[variable - 1]);
  return Value::Of(*slot);
}

void SiemensControl::Write(int variable, Value value) {
  double* slot = nullptr;
  if (setup_.family == 4) {
    const bool renp = variable >= kSiemensRenpBase;
    slot = Find(renp ? "RENP" : "RENC", {{false, static_cast<double>(renp ? variable - kSiemensRenpBase : variable), {}}});
  } else {
    if (variable < 1 || variable > 4) Error("the cycle writes variable " + std::to_string(variable) + ", which is none of ORVX, ORVY, ORVZ, ORVR");
    slot = Find(kOrvNames[variable - 1], {});
    if (slot == nullptr) UnknownName(kOrvNames[variable - 1]);
  }
  *slot = value.Or0();
}

}  // namespace kolvane::simulation
