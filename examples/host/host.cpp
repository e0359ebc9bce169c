// kolvane_host: a small host of Kolvane. It asks the library for the controller of
// one machine of the settings file and writes a measurement program with it: a bore
// measured at four points in the XY plane, stored and evaluated. Everything goes
// through the library's binary interface, as any host does it: a class object,
// interfaces, BSTRs in and out.
//
//   kolvane_host [MACHINE_ID]        (default 1)
//
// The library finds the settings file below the host's installation directory,
// named by CNC_REMOTE.TXT in the current directory: set up a machine with
//   kolvane machines add 2 --controller 0 --home DIR
// and run this program where CNC_REMOTE.TXT holds DIR.
#include <kolvane/kolvane.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A BSTR that this host owns: one it made or one the library handed out.
class Text {
 public:
  Text() = default;
  explicit Text(const char16_t* text) : value_(SysAllocString(text)) {}
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { SysFreeString(value_); }

  BSTR get() const { return value_; }
  // For an output parameter: frees what is held first.
  BSTR* out() {
    SysFreeString(value_);
    value_ = nullptr;
    return &value_;
  }
  size_t size() const { return SysStringLen(value_); }

 private:
  BSTR value_ = nullptr;
};

// Holds one interface pointer and releases it.
template <class I>
class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (p_ != nullptr) p_->Release();
  }
  I* operator->() const { return p_; }
  I* get() const { return p_; }
  I** out() { return &p_; }
  void** out_void() { return reinterpret_cast<void**>(&p_); }

 private:
  I* p_ = nullptr;
};

// UTF-16 to UTF-8, for printing.
std::string Utf8(const Text& text) {
  std::string out;
  const char16_t* s = text.get();
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct Failed {
  std::string what;
  HRESULT hr;
};

void Check(HRESULT hr, const char* what) {
  if (FAILED(hr)) throw Failed{what, hr};
}

// Collects the program: every piece the controller returns becomes a block of its
// own in the machine's line ending (UpdateLineTerminator), as a host assembles it.
class Program {
 public:
  explicit Program(IGenerate* generate) : generate_(generate) {}

  void Add(HRESULT hr, Text& piece, const char* what) {
    Check(hr, what);
    std::u16string block(piece.get(), piece.size());
    if (block.empty()) return;
    if (block.back() != u'\n' && block.back() != u'\r') block += u"\r\n";  // a template without a line end
    Text line(block.c_str());
    Text converted;
    Check(generate_->UpdateLineTerminator(line.get(), converted.out()), "UpdateLineTerminator");
    text_ += Utf8(converted);
  }
  const std::string& text() const { return text_; }

 private:
  IGenerate* generate_;
  std::string text_;
};

int Run(LONG machineId) {
  // The factory of controllers, from its class object.
  Ref<IClassFactory> classObject;
  Check(DllGetClassObject(&CLSID_MakeCtrlr, &IID_IClassFactory, classObject.out_void()), "DllGetClassObject(MakeCtrlr)");
  Ref<IMakeCtrlr> make;
  Check(classObject->CreateInstance(nullptr, IID_IMakeCtrlr, make.out_void()), "CreateInstance(MakeCtrlr)");

  // The machine's controller, and the interfaces that generate program text.
  Ref<IDefaults> defaults;
  Check(make->GetControllerById(machineId, defaults.out()), "GetControllerById");
  Ref<IGenerate> generate;
  Check(defaults->QueryInterface(IID_IGenerate, generate.out_void()), "QueryInterface(IGenerate)");
  Ref<IGenerate2> generate2;
  Check(defaults->QueryInterface(IID_IGenerate2, generate2.out_void()), "QueryInterface(IGenerate2)");

  Program program(generate.get());
  Text piece;
  Text number(u"O7100"), comment(u"BORE D2.0 AT X0 Y0"), name(u"BORE");
  program.Add(generate->ProgramHeader(number.get(), comment.get(), piece.out()), piece, "ProgramHeader");
  program.Add(generate->ProgramName(name.get(), piece.out()), piece, "ProgramName");
  program.Add(generate2->get_ProgramStartString(piece.out()), piece, "ProgramStartString");
  program.Add(generate2->get_LoadProbeString(piece.out()), piece, "LoadProbeString");
  program.Add(generate2->get_EnableProbeString(piece.out()), piece, "EnableProbeString");

  // Above the bore, down into it, four points in the XY plane (measType 2), each
  // stored as point i of feature 1, then back up and the evaluation of feature 1.
  const double radius = 1.0, feed = 100, touch = 10, prehit = 0.1, retract = 0.1;
  program.Add(generate->MoveTo(0, 0, 1.0, feed, 1, piece.out()), piece, "MoveTo");
  program.Add(generate->MoveTo(0, 0, -0.5, feed / 2, 1, piece.out()), piece, "MoveTo");
  const double directions[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int i = 0; i < 4; ++i) {
    const double dx = directions[i][0], dy = directions[i][1];
    program.Add(generate->Measure(radius * dx, radius * dy, -0.5, dx, dy, 0, touch, prehit, retract, 2, piece.out()),
                piece, "Measure");
    program.Add(generate->OutputStoredPointBC(1, 1, i + 1, piece.out()), piece, "OutputStoredPointBC");
  }
  program.Add(generate->MoveTo(0, 0, 1.0, feed, 1, piece.out()), piece, "MoveTo");
  program.Add(generate->Evaluate(1, 1, piece.out()), piece, "Evaluate");

  program.Add(defaults->DefaultExecuteEnd(piece.out()), piece, "DefaultExecuteEnd");
  program.Add(defaults->DefaultEndProgram(piece.out()), piece, "DefaultEndProgram");
  program.Add(defaults->DefaultProgramFinish(piece.out()), piece, "DefaultProgramFinish");
  std::fputs(program.text().c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: kolvane_host [MACHINE_ID]\n");
    return 2;
  }
  LONG machineId = 1;
  if (argc == 2) {
    char* end = nullptr;
    const long id = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || id < INT32_MIN || id > INT32_MAX) {
      std::fprintf(stderr, "kolvane_host: \"%s\" is not a machine id\n", argv[1]);
      return 2;
    }
    machineId = static_cast<LONG>(id);
  }
  try {
    return Run(machineId);
  } catch (const Failed& f) {
    std::fprintf(stderr, "kolvane_host: %s failed with 0x%08X\n", f.what.c_str(), static_cast<unsigned>(f.hr));
    if (f.what == "GetControllerById")
      std::fprintf(stderr,
                   "  is there a machine %d in the settings file? The library finds it below the directory that "
                   "CNC_REMOTE.TXT in the current directory names ('kolvane machines list --home DIR')\n",
                   static_cast<int>(machineId));
    return 1;
  }
}
