// A whole program through the binary interface, for every controller class the
// factory builds: the part program of a plan of 1,000 measured points, each an
// approach move (MoveTo), a measurement (Measure, in turn a point in space, a point
// in the XY plane, a single-axis touch and a surface point, as far as the controller
// makes them) and its stored result
// (OutputStoredPointBC), written by the tool's program writer as a host writes it:
// libkolvane.so loaded at run time, MakeCtrlr::GetControllerById for a machine of
// the settings file, every piece a BSTR handed out and passed through
// UpdateLineTerminator. Each machine is set up from its controller's own proposals
// (as `kolvane machines add --controller` does). The scripted class runs the
// example dialect of examples/scripted.
//
// Two floors, each run in turn with the program:
// - the replay: the very program that the class wrote, handed out again line by
//   line, each line one newly allocated BSTR of its bytes appended to the program
//   text (what any library must at least do to hand the host these bytes; the
//   writer and the replay both append to a text that keeps its room from round to
//   round). Target:
//   the compiled classes within 2.5x of it per point, the scripted class (every step
//   a Tcl procedure of the user's script) within 8x.
// - the numbers: the 13 numbers each point carries (move x, y, z and feed;
//   measurement x, y, z, direction, feed, prehit and retract) as "%.4f" into a
//   reused buffer by the fastest exact route there is here (platform::FixedPointDigits,
//   which the library writes its numbers with), what any program text of those
//   numbers costs.
// Times are medians of repeated rounds, each round running the program and its
// floors in turn.
//
//   ninja -C build whole_program_bench && build/bench/whole_program_bench [CLASS...]
//
// Classes named on the command line (CController, CScripted ...) are the only ones
// timed, for a profile of one class.
//
// Prints one Markdown table (the README's benchmark section shows it). Classes whose
// dialect is not built yet (the factory still constructs the base controller for
// them) are named below the table and not timed twice over.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <string>
#include <typeinfo>
#include <vector>

#include "factory/controller_factory.h"
#include "generation/controller.h"
#include "kolvane/class_ids.h"
#include "kolvane/exports.h"
#include "machines/machine_codes.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/text.h"
#include "tests/support/host_loader.h"
#include "tools/kolvane/machine_list.h"
#include "tools/kolvane/machine_proposals.h"
#include "tools/kolvane/program_writer.h"
#include "tools/kolvane/report.h"

namespace {

namespace fs = std::filesystem;
using namespace kolvane;
using factory::ControllerRow;
using Clock = std::chrono::steady_clock;

constexpr int kPoints = 1000;
constexpr double kTarget = 2.5;          // compiled classes, against the replay
constexpr double kScriptedTarget = 8.0;  // the scripted class, against the replay
constexpr int kFirstMachineId = 101;
// The machine of the example dialect (examples/scripted/.../Scripted_Example.tcl).
constexpr const char kScriptedMachineName[] = "Example";

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::trunc | std::ios::binary) << text;
}

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The measurements a plan takes in turn, as far as the controller makes them (a
// dialect may offer single-axis touches only, for instance).
constexpr tools::MeasureKind kMeasureKinds[] = {tools::MeasureKind::kPoint, tools::MeasureKind::kPlaneXY,
                                                tools::MeasureKind::kAxis, tools::MeasureKind::kSurface};

const char* KindName(tools::MeasureKind kind) {
  switch (kind) {
    case tools::MeasureKind::kPoint: return "point";
    case tools::MeasureKind::kPlaneXY: return "xy";
    case tools::MeasureKind::kAxis: return "axis";
    case tools::MeasureKind::kSurface: return "surface";
    default: return "?";
  }
}

// Point i of the plan, measured as kind.
tools::MeasureStep PointAt(int i, tools::MeasureKind kind) {
  const double a = 2 * std::numbers::pi * i / kPoints;
  tools::MeasureStep m;
  m.kind = kind;
  m.at = {50 + 40 * std::cos(a), 30 + 40 * std::sin(a), -5 - 0.5 * (i % 10)};
  m.direction = kind == tools::MeasureKind::kAxis ? tools::Vec3{0, 0, -1} : tools::Vec3{std::cos(a), std::sin(a), 0};
  m.feed = 50;
  m.prehit = 0.5;
  m.retract = 0.5;
  return m;
}

// The plan: 1,000 points around a circle on ten levels, measured by the given kinds
// in turn.
tools::Plan MakePlan(const std::vector<tools::MeasureKind>& kinds) {
  tools::Plan plan;
  plan.number = u"O7500";
  plan.name = u"BENCH";
  plan.comment = u"1000 POINTS";
  for (int i = 0; i < kPoints; ++i) {
    const tools::MeasureStep m = PointAt(i, kinds[static_cast<size_t>(i) % kinds.size()]);
    plan.steps.push_back(tools::MoveStep{{m.at.x, m.at.y, m.at.z + 2}, 500, true});
    plan.steps.push_back(m);
    plan.steps.push_back(tools::StorePointStep{1, 1 + i / 100, i % 100 + 1});
  }
  plan.steps.push_back(tools::EvaluateStep{1, 1});
  return plan;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The medians of repeated runs of each of runs, in seconds, the runs of one round
// made in turn so that all meet the same conditions: at least 7 rounds and 0.5 s,
// at most 200 rounds.
template <class... Runs>
std::vector<double> MediansInTurn(Runs&&... runs) {
  std::vector<std::vector<double>> times(sizeof...(Runs));
  auto seconds = [](auto&& fn) {
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  const auto start = Clock::now();
  for (int round = 0; round < 7 || (Clock::now() - start < std::chrono::milliseconds(500) && round < 200); ++round) {
    size_t i = 0;
    ((times[i++].push_back(seconds(runs))), ...);
  }
  std::vector<double> medians;
  for (auto& t : times) medians.push_back(Median(t));
  return medians;
}

// The replay floor: the program's lines (each up to and with its line end), handed
// out again, each as one new BSTR appended to the program text.
class Replay {
 public:
  explicit Replay(std::u16string_view program) {
    const char16_t end = program.find(u'\n') != std::u16string_view::npos ? u'\n' : u'\r';
    size_t at = 0;
    while (at < program.size()) {
      size_t next = program.find(end, at);
      next = next == std::u16string_view::npos ? program.size() : next + 1;
      lines_.push_back(program.substr(at, next - at));
      at = next;
    }
    program_.reserve(program.size());
  }
  void operator()() {
    program_.clear();
    for (std::u16string_view line : lines_) {
      BSTR piece = SysAllocStringLen(line.data(), static_cast<UINT>(line.size()));
      program_ += platform::BstrView(piece);
      SysFreeString(piece);
    }
  }
  const std::u16string& program() const { return program_; }

 private:
  std::vector<std::u16string_view> lines_;
  std::u16string program_;
};

// The numbers floor: the numbers of every point of the plan through the fixed-point
// digits.
class Floor {
 public:
  explicit Floor(const tools::Plan& plan) : plan_(plan) {}
  void operator()() {
    for (const tools::Step& step : plan_.steps) {
      if (const auto* m = std::get_if<tools::MoveStep>(&step)) {
        Number(m->to.x), Number(m->to.y), Number(m->to.z), Number(m->feed);
      } else if (const auto* s = std::get_if<tools::MeasureStep>(&step)) {
        Number(s->at.x), Number(s->at.y), Number(s->at.z), Number(s->direction.x), Number(s->direction.y);
        Number(s->direction.z), Number(s->feed), Number(s->prehit), Number(s->retract);
      }
    }
  }
  size_t characters() const { return characters_; }  // read at the end, so no call is left out

 private:
  void Number(double v) {
    characters_ += static_cast<size_t>(platform::FixedPointDigits(buffer_, v, 4) - buffer_);
  }
  const tools::Plan& plan_;
  char buffer_[platform::kFixedPointDigits];
  size_t characters_ = 0;
};

struct Machine {
  std::string className;
  int32_t id = 0, controllerType = 0, interfaceType = 0;
  std::string problem;  // set up or generation failed
  double perPoint = 0, replayPerPoint = 0, floorPerPoint = 0;
  bool scripted = false;
  size_t programBytes = 0;
  std::string kinds;  // the measurements of its plan
};

// A ControllerType, InterfaceType and MacroType that select cls, in type order; the
// test channel first where the type offers it (no live machine is attached). A
// class that only a channel type its controller type does not offer selects (the
// network Acramatic 2100) is reached with that channel type.
bool FindSelection(const ControllerRow& cls, Machine& m, int32_t& macroType) {
  using namespace machines;
  const int32_t channels[] = {kInterfaceTest, kInterfaceSerial, kInterfaceJournalFiles, kInterfaceNetwork,
                              kInterfaceModelLink, kInterfaceLocalNetwork};
  const factory::TypeRange known = factory::KnownControllerTypes();
  for (bool offeredOnly : {true, false})
    for (int32_t ct = known.first; ct <= known.last; ++ct)
      for (int32_t it : channels) {
        if (offeredOnly && (factory::ChannelTypesFor(ct) & it) == 0) continue;
        for (int32_t mt : {4, 16})
          if (factory::SelectController(ct, it, mt).className == cls.className) {
            m.controllerType = ct, m.interfaceType = it, macroType = mt;
            return true;
          }
      }
  return false;
}

// A class whose dialect is built: the factory constructs a class of its own for it.
bool IsBuilt(const ControllerRow& cls) {
  if (cls.className == u"CController") return true;
  machines::MachineDefinition probe;
  auto controller = cls.construct(&probe);
  return controller != nullptr && typeid(*controller) != typeid(generation::CController);
}

// Saves one machine per built class, set up from its controller's proposals.
std::vector<Machine> SetUpMachines(const fs::path& dir, std::vector<std::string>& pending) {
  std::vector<Machine> machines;
  tools::MachineList list((dir / "home").string(), tools::MachineList::Access::kChange);
  int32_t slot = list.NextSlot();
  for (const ControllerRow* row : factory::ControllerClasses()) {
    const ControllerRow& cls = *row;
    const bool scripted = cls.scriptFamily.empty();  // the scripted class names its scripts by MachineName
    Machine m;
    m.className = platform::ToUtf8(cls.className);
    m.scripted = scripted;
    if (!IsBuilt(cls)) {
      pending.push_back(m.className);
      continue;
    }
    m.id = kFirstMachineId + static_cast<int32_t>(machines.size());
    int32_t macroType = 0;
    if (!FindSelection(cls, m, macroType)) {
      m.problem = "no machine type selects it";
      machines.push_back(m);
      continue;
    }
    machines::MachineDefinition record;
    record.MachineID = m.id;
    record.MachineName = platform::FromUtf8(scripted ? kScriptedMachineName : m.className);
    record.ControllerType = m.controllerType;
    record.InterfaceType = m.interfaceType;
    record.MacroType = macroType;
    if (scripted) record.ProgramDir = platform::FromUtf8((dir / "prog").string());
    try {
      tools::ApplyControllerProposals(record);
      list.Save(slot++, record);
    } catch (const tools::Failure& f) {
      m.problem = f.what();
    }
    machines.push_back(m);
  }
  list.SetCount(slot);
  list.Commit();
  return machines;
}

// The host's side: the loaded library's MakeCtrlr.
struct Host {
  void* library = nullptr;
  IMakeCtrlr* make = nullptr;

  bool Load(const char* path) {
    library = host_loader::Load(path);
    if (library == nullptr) return false;
    auto getClassObject =
        reinterpret_cast<decltype(&DllGetClassObject)>(host_loader::Symbol(library, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    if (getClassObject == nullptr || FAILED(getClassObject(&CLSID_MakeCtrlr, &IID_IClassFactory,
                                                           reinterpret_cast<void**>(&factory))))
      return false;
    HRESULT hr = factory->CreateInstance(nullptr, IID_IMakeCtrlr, reinterpret_cast<void**>(&make));
    factory->Release();
    return SUCCEEDED(hr);
  }
  ~Host() {
    if (make != nullptr) make->Release();
  }
};

void Time(Host& host, Machine& m) {
  IDefaults* defaults = nullptr;
  HRESULT hr = host.make->GetControllerById(m.id, &defaults);
  if (FAILED(hr) || defaults == nullptr) {
    m.problem = "GetControllerById failed with " + tools::HresultName(hr);
    return;
  }
  std::vector<tools::MeasureKind> kinds;
  IGenerate* generate = nullptr;
  if (SUCCEEDED(defaults->QueryInterface(IID_IGenerate, reinterpret_cast<void**>(&generate)))) {
    for (tools::MeasureKind kind : kMeasureKinds) {
      const tools::MeasureStep s = PointAt(0, kind);
      BSTR text = nullptr;
      if (SUCCEEDED(generate->Measure(s.at.x, s.at.y, s.at.z, s.direction.x, s.direction.y, s.direction.z, s.feed,
                                      s.prehit, s.retract, s.MeasType(), &text))) {
        kinds.push_back(kind);
        m.kinds += (m.kinds.empty() ? "" : ", ") + std::string(KindName(kind));
      }
      SysFreeString(text);
    }
    generate->Release();
  }
  if (kinds.empty()) {
    m.problem = "its controller makes none of the measurements";
  } else {
    try {
      const tools::Plan plan = MakePlan(kinds);
      tools::ProgramWriter writer(defaults);
      const std::u16string program = writer.Write(plan);  // the first run also checks that every step succeeds
      m.programBytes = program.size();
      Replay replay(program);
      replay();
      if (replay.program() != program) throw std::runtime_error("the replay differs from the program");
      Floor floor(plan);
      // The program text that the writer appends to keeps its room from round to
      // round, as the replay's does, so that neither pays for the text's growth.
      std::u16string text;
      text.reserve(program.size());
      const tools::ProgramWriter::Output append = [&](std::u16string_view block) { text += block; };
      const std::vector<double> t = MediansInTurn(
          [&] {
            text.clear();
            writer.Write(plan, append);
            m.programBytes = text.size();
          },
          replay, floor);
      m.perPoint = t[0] / kPoints;
      m.replayPerPoint = t[1] / kPoints;
      m.floorPerPoint = floor.characters() > 0 ? t[2] / kPoints : 0;
    } catch (const tools::Failure& f) {
      m.problem = f.what();
      std::replace(m.problem.begin(), m.problem.end(), '\n', ' ');
    }
  }
  defaults->Release();
}

std::string Micro(double seconds) {
  char text[32];
  if (seconds < 1e-6)
    std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
  else
    std::snprintf(text, sizeof text, "%.2f µs", seconds * 1e6);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "kolvane-whole-program-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("whole_program_bench: mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  Write(dir / "prog" / "NcControllers" / "init.tcl", "");
  const fs::path example = fs::path(KOLVANE_SOURCE_DIR) / "examples" / "scripted" / "NcControllers" / "Scripted";
  for (const std::string& name : {std::string("ScriptedHeader.tcl"), std::string("Scripted_") + kScriptedMachineName + ".tcl"})
    Write(dir / "prog" / "NcControllers" / "Scripted" / name, Read(example / name));
  fs::create_directories(dir / "home");

  // A channel that talks to a FANUC controller finds the simulated one, not the
  // maker's library, which this machine does not have.
  setenv("KOLVANE_FOCAS_LIBRARY", KOLVANE_FOCAS_SIMULATOR_PATH, 0);
  int status = 0;
  std::vector<std::string> pending;
  try {
    std::vector<Machine> machines = SetUpMachines(dir, pending);
    // The library finds the settings as a host's does: CNC_REMOTE.TXT in the
    // current directory names the installation directory.
    Write(dir / "CNC_REMOTE.TXT", (dir / "home").string() + "\n");
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    Host host;
    if (!host.Load(KOLVANE_LIBRARY_PATH)) {
      std::fprintf(stderr, "whole_program_bench: cannot load %s: %s\n", KOLVANE_LIBRARY_PATH,
                   host_loader::LastError().c_str());
      status = 1;
    } else {
      if (argc > 1)
        std::erase_if(machines, [&](const Machine& m) {
          return std::find(argv + 1, argv + argc, m.className) == argv + argc;
        });
      for (Machine& m : machines)
        if (m.problem.empty()) Time(host, m);
      std::printf("Whole programs of %d points through libkolvane.so, time per point (medians of repeated rounds, each program in turn with its floors)\n\n",
                  kPoints);
      std::printf("| class | machine | measurements | per point | replay floor | ratio | target | numbers floor | ratio |\n");
      std::printf("|---|---|---|---|---|---|---|---|---|\n");
      for (const Machine& m : machines) {
        const std::string machine = "CT " + std::to_string(m.controllerType) + ", IT " + std::to_string(m.interfaceType);
        if (!m.problem.empty()) {
          std::printf("| %s | %s | %s | failed: %s | | | | | |\n", m.className.c_str(), machine.c_str(),
                      m.kinds.c_str(), m.problem.c_str());
          status = 1;
          continue;
        }
        const double ratio = m.perPoint / m.replayPerPoint;
        const double target = m.scripted ? kScriptedTarget : kTarget;
        std::printf("| %s | %s | %s | %s | %s | %.2fx%s | %.1fx | %s | %.1fx |\n", m.className.c_str(), machine.c_str(),
                    m.kinds.c_str(), Micro(m.perPoint).c_str(), Micro(m.replayPerPoint).c_str(), ratio,
                    ratio <= target ? "" : " (above)", target, Micro(m.floorPerPoint).c_str(),
                    m.perPoint / m.floorPerPoint);
      }
      if (!pending.empty()) {
        std::string names;
        for (const std::string& n : pending) names += (names.empty() ? "" : ", ") + n;
        std::printf("\nNot built yet (the factory constructs the base controller for them): %s\n", names.c_str());
      }
    }
    fs::current_path(previous);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "whole_program_bench: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
