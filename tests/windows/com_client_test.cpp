// A real COM client of kolvane.dll, as a Windows host uses it: the system's
// regsvr32 registers the module, the registry holds the layout that hosts and the
// system rely on, objects are created by ProgID with CoCreateInstance, and the
// registered type library describes every interface exactly as the library
// implements it. Links nothing of the library; knows it by its file, its
// identifiers and the interface declarations a host includes.
//
// Registration changes the machine's registry, so the tests of this program run
// one at a time (ctest resource lock); each test registers the module first and
// unregisters it at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machines/machine_definition.h"
#include "module/class_ids.h"
#include "module/interfaces.h"

namespace {

// The module as a Windows path: a POSIX path of the build tree is reached through
// Wine's drive Z:, which maps the root of the file system.
std::wstring ModuleFile() {
  std::string path = KOLVANE_LIBRARY_PATH;
  std::wstring out = path.rfind('/', 0) == 0 ? L"Z:" : L"";
  for (char c : path) out.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

// Runs a program of the system with a command line and returns its exit code
// (-1 when it cannot be started); its output is kept in *output.
int RunProgram(const std::wstring& commandLine, std::string* output = nullptr) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readPipe = nullptr, writePipe = nullptr;
  if (!CreatePipe(&readPipe, &writePipe, &inherit, 0)) return -1;
  SetHandleInformation(readPipe, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writePipe;
  startup.hStdError = writePipe;
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine;
  BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                &startup, &process);
  CloseHandle(writePipe);
  std::string text;
  if (started) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(readPipe, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  }
  CloseHandle(readPipe);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (output) *output = text;
  return static_cast<int>(code);
}

int Regsvr32(bool unregister) {
  return RunProgram(std::wstring(L"regsvr32.exe /s ") + (unregister ? L"/u " : L"") + L"\"" + ModuleFile() + L"\"");
}

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40];
  StringFromGUID2(guid, text, 40);
  return text;
}

// A string value under HKEY_CLASSES_ROOT; nothing when the key or value is absent.
std::optional<std::wstring> ClassesValue(const std::wstring& key, const wchar_t* name = nullptr) {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

bool ClassesKeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

bool SameText(const std::optional<std::wstring>& a, const std::wstring& b) {
  return a && CompareStringOrdinal(a->c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

struct ClassCase {
  const wchar_t* name;
  const CLSID* clsid;
  bool programmable;
};

// The registered classes, in registration order. AppSink is declared only.
const ClassCase kClasses[] = {
    {L"Generic", &CLSID_Generic, false},     {L"MakeCtrlr", &CLSID_MakeCtrlr, false},
    {L"ProgSink", &CLSID_ProgSink, false},   {L"Focas", &CLSID_Focas, false},
    {L"Focas15", &CLSID_Focas15, true},      {L"Focas16", &CLSID_Focas16, true},
    {L"Focas15i", &CLSID_Focas15i, true},    {L"Focas15ie", &CLSID_Focas15ie, false},
    {L"Focas30ie", &CLSID_Focas30ie, false}, {L"Focas30i", &CLSID_Focas30i, true},
    {L"FocasTest", &CLSID_FocasTest, false}, {L"SiemensTcpClient", &CLSID_SiemensTcpClient, true},
};

class ComClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(Regsvr32(false), 0) << "regsvr32 could not register " << Narrow(ModuleFile());
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
    Regsvr32(true);
  }
};

TEST_F(ComClient, RegistrationWritesTheKeysOfEveryClass) {
  const std::wstring module = ModuleFile();
  const std::wstring libid = GuidText(LIBID_KOLVANELib);
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(Narrow(c.name));
    const std::wstring progId = std::wstring(L"Kolvane.") + c.name;
    const std::wstring description = std::wstring(c.name) + L" Class";
    const std::wstring clsid = GuidText(*c.clsid);
    const std::wstring key = L"CLSID\\" + clsid;
    EXPECT_EQ(ClassesValue(progId + L".1"), description);
    EXPECT_EQ(ClassesValue(progId + L".1\\CLSID"), clsid);
    EXPECT_EQ(ClassesValue(progId), description);
    EXPECT_EQ(ClassesValue(progId + L"\\CLSID"), clsid);
    EXPECT_EQ(ClassesValue(progId + L"\\CurVer"), progId + L".1");
    EXPECT_EQ(ClassesValue(key), description);
    EXPECT_EQ(ClassesValue(key + L"\\ProgID"), progId + L".1");
    EXPECT_EQ(ClassesValue(key + L"\\VersionIndependentProgID"), progId);
    EXPECT_TRUE(SameText(ClassesValue(key + L"\\InprocServer32"), module));
    EXPECT_EQ(ClassesValue(key + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(ClassesValue(key + L"\\TypeLib"), libid);
    EXPECT_EQ(ClassesKeyExists(key + L"\\Programmable"), c.programmable);
  }
  EXPECT_FALSE(ClassesKeyExists(L"Kolvane.AppSink"));
  EXPECT_FALSE(ClassesKeyExists(L"CLSID\\" + GuidText(CLSID_AppSink)));
  // The type library points at the module.
  EXPECT_EQ(ClassesValue(L"TypeLib\\" + libid + L"\\1.0"), L"Kolvane 1.0 Type Library");
  EXPECT_TRUE(SameText(ClassesValue(L"TypeLib\\" + libid + L"\\1.0\\0\\win64"), module));
  // Another program of the system sees the same: the registry tool.
  std::string shown;
  EXPECT_EQ(RunProgram(L"reg.exe query \"HKCR\\CLSID\\" + GuidText(CLSID_Generic) + L"\\InprocServer32\" /v ThreadingModel",
                &shown),
            0);
  EXPECT_NE(shown.find("Apartment"), std::string::npos) << shown;
}

TEST_F(ComClient, RegisteringTwiceLeavesOneSetOfKeys) {
  const std::wstring key = L"CLSID\\" + GuidText(CLSID_Generic);
  HKEY stale = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (key + L"\\Stale").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &stale,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(stale);
  ASSERT_EQ(Regsvr32(false), 0);
  EXPECT_FALSE(ClassesKeyExists(key + L"\\Stale"));
  EXPECT_EQ(ClassesValue(key + L"\\ProgID"), L"Kolvane.Generic.1");
}

TEST_F(ComClient, UnregistrationRemovesTheKeysAndTheTypeLibrary) {
  ASSERT_EQ(Regsvr32(true), 0);
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(Narrow(c.name));
    const std::wstring progId = std::wstring(L"Kolvane.") + c.name;
    EXPECT_FALSE(ClassesKeyExists(progId));
    EXPECT_FALSE(ClassesKeyExists(progId + L".1"));
    EXPECT_FALSE(ClassesKeyExists(L"CLSID\\" + GuidText(*c.clsid)));
  }
  EXPECT_TRUE(ClassesKeyExists(L"CLSID"));
  EXPECT_FALSE(ClassesKeyExists(L"TypeLib\\" + GuidText(LIBID_KOLVANELib)));
  EXPECT_NE(RunProgram(L"reg.exe query \"HKCR\\Kolvane.Generic\""), 0);
  CLSID clsid;
  EXPECT_TRUE(FAILED(CLSIDFromProgID(L"Kolvane.MakeCtrlr", &clsid)));
  ITypeLib* library = nullptr;
  EXPECT_TRUE(FAILED(LoadRegTypeLib(LIBID_KOLVANELib, 1, 0, LOCALE_NEUTRAL, &library)));
  if (library) library->Release();
}

TEST_F(ComClient, DeclaredOnlyClassIsNotCreatable) {
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_AppSink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(L"Kolvane.AppSink", &clsid), CO_E_CLASSSTRING);
}

// Creates a class by ProgID as interface Iface into out.
#define CREATE(progId, Iface, out)                                                                   \
  do {                                                                                               \
    CLSID clsid_;                                                                                    \
    ASSERT_EQ(CLSIDFromProgID(progId, &clsid_), S_OK);                                               \
    ASSERT_EQ(CoCreateInstance(clsid_, nullptr, CLSCTX_INPROC_SERVER, IID_##Iface,                   \
                               reinterpret_cast<void**>(&(out))),                                    \
              S_OK);                                                                                 \
  } while (0)

// An outer object of an aggregate: its own identity, everything else from the inner
// object it controls.
class Outer final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  IUnknown* inner = nullptr;
  ULONG refs = 1;
};

struct CreationCase {
  const wchar_t* name;
  std::vector<IID> interfaces;  // default first
  bool aggregable;
};

// Every registered class, created by both its ProgIDs with CoCreateInstance: it
// answers for each interface it lists, and only the aggregable classes accept an
// outer object. A class whose objects are not part of this DLL yet is refused by
// the module as not available and is named in the output.
TEST_F(ComClient, EveryClassIsCreatedByProgIdWithItsInterfaces) {
  const std::vector<IID> focas = {IID_IFocas, IID_IInterfac};
  const CreationCase cases[] = {
      {L"Generic", {IID_IDefaults, IID_IController, IID_IController2, IID_IInteractive, IID_IGenerate, IID_IGenerate2},
       false},
      {L"MakeCtrlr", {IID_IMakeCtrlr}, false},
      {L"ProgSink", {IID_IProgSink}, false},
      {L"Focas", focas, false},
      {L"Focas15", focas, true},
      {L"Focas16", focas, true},
      {L"Focas15i", focas, false},
      {L"Focas15ie", focas, false},
      {L"Focas30ie", focas, false},
      {L"Focas30i", focas, false},
      {L"FocasTest", focas, false},
      {L"SiemensTcpClient", {IID_ITcpClient, IID_IInterfac, IID_IInteractive, IID_ICncAutomation}, true},
  };
  std::string notBuilt;
  for (const CreationCase& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    const std::wstring progId = std::wstring(L"Kolvane.") + c.name;
    CLSID clsid, versioned;
    ASSERT_EQ(CLSIDFromProgID(progId.c_str(), &clsid), S_OK);
    ASSERT_EQ(CLSIDFromProgID((progId + L".1").c_str(), &versioned), S_OK);
    EXPECT_EQ(clsid, versioned);
    IUnknown* object = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, c.interfaces[0], reinterpret_cast<void**>(&object));
    if (hr == CLASS_E_CLASSNOTAVAILABLE) {
      notBuilt += " " + Narrow(c.name);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    for (const IID& iid : c.interfaces) {
      IUnknown* other = nullptr;
      EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&other)), S_OK) << Narrow(GuidText(iid));
      if (other) other->Release();
    }
    Outer outer;
    hr = CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&outer.inner));
    if (c.aggregable) {
      EXPECT_EQ(hr, S_OK);
      // Through the aggregate the outer object answers for its identity.
      IUnknown* listed = nullptr;
      if (outer.inner && SUCCEEDED(outer.QueryInterface(c.interfaces[0], reinterpret_cast<void**>(&listed)))) {
        IUnknown* identity = nullptr;
        EXPECT_EQ(listed->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
        if (identity) identity->Release();
        listed->Release();
      } else {
        ADD_FAILURE() << "the aggregate does not answer for its default interface";
      }
    } else {
      EXPECT_EQ(hr, CLASS_E_NOAGGREGATION);
    }
    if (outer.inner) outer.inner->Release();
    object->Release();
  }
  if (!notBuilt.empty()) std::printf("classes not built into this DLL yet:%s\n", notBuilt.c_str());
}

TEST_F(ComClient, FocasTestIsOneSharedObject) {
  IFocas* first = nullptr;
  IFocas* second = nullptr;
  CREATE(L"Kolvane.FocasTest", IFocas, first);
  CREATE(L"Kolvane.FocasTest.1", IFocas, second);
  EXPECT_EQ(first, second);
  second->Release();
  first->Release();
}

// A machine on the test channel (the record's initial InterfaceType), whose
// coordinates have six decimals and feeds two.
kolvane::machines::MachineDefinition TestMachine() {
  kolvane::machines::MachineDefinition record;
  record.MachineName = u"Mill 1";
  record.MachineID = 7;
  record.MoveString = u"G01X%xY%yZ%zF%v";
  record.MoveUnprotectedString = u"G00X%XY%YZ%Z";
  return record;
}

TEST_F(ComClient, MakeCtrlrBuildsAControllerThatGeneratesText) {
  IMakeCtrlr* factory = nullptr;
  CREATE(L"Kolvane.MakeCtrlr", IMakeCtrlr, factory);
  kolvane::machines::MachineDefinition record = TestMachine();
  IDefaults* defaults = nullptr;
  ASSERT_EQ(factory->GetController(kolvane::machines::AddressOf(&record), &defaults), S_OK);
  ASSERT_NE(defaults, nullptr);
  IGenerate* generate = nullptr;
  ASSERT_EQ(defaults->QueryInterface(IID_IGenerate, reinterpret_cast<void**>(&generate)), S_OK);
  BSTR text = nullptr;
  EXPECT_EQ(generate->MoveTo(1.5, -2.25, 10.0, 50.0, 1, &text), S_OK);
  EXPECT_STREQ(text, L"G01X1.500000Y-2.250000Z10.000000F50.00");
  SysFreeString(text);
  text = nullptr;
  EXPECT_EQ(generate->MoveTo(0.0, 0.125, -1.0, 50.0, 0, &text), S_OK);
  EXPECT_STREQ(text, L"G00X0.000000Y0.125000Z-1.000000");
  SysFreeString(text);
  // Without "tcl84.dll" on the search path macro generation fails, showing nothing.
  BSTR none = SysAllocString(L"");
  EXPECT_EQ(generate->MakeProbingMacros(none, none, none, nullptr, nullptr, nullptr), E_FAIL);
  SysFreeString(none);
  generate->Release();
  defaults->Release();
  factory->Release();
}

TEST_F(ComClient, GenericByProgIdServesEveryInterface) {
  IDefaults* defaults = nullptr;
  CREATE(L"Kolvane.Generic", IDefaults, defaults);
  for (const IID* iid : {&IID_IController, &IID_IController2, &IID_IInteractive, &IID_IGenerate, &IID_IGenerate2}) {
    IUnknown* other = nullptr;
    EXPECT_EQ(defaults->QueryInterface(*iid, reinterpret_cast<void**>(&other)), S_OK) << Narrow(GuidText(*iid));
    if (other) other->Release();
  }
  // IController's members reached through IController2 are the same members.
  IController2* controller = nullptr;
  ASSERT_EQ(defaults->QueryInterface(IID_IController2, reinterpret_cast<void**>(&controller)), S_OK);
  kolvane::machines::MachineDefinition record = TestMachine();
  ASSERT_EQ(controller->SetControllerClass(kolvane::machines::AddressOf(&record)), S_OK);
  LONG* attached = nullptr;
  EXPECT_EQ(controller->GetMachineDef(&attached), S_OK);
  EXPECT_EQ(attached, kolvane::machines::AddressOf(&record));
  IGenerate* generate = nullptr;
  ASSERT_EQ(defaults->QueryInterface(IID_IGenerate, reinterpret_cast<void**>(&generate)), S_OK);
  BSTR text = nullptr;
  EXPECT_EQ(generate->MoveTo(-0.5, 2.0, 3.25, 12.5, 1, &text), S_OK);
  EXPECT_STREQ(text, L"G01X-0.500000Y2.000000Z3.250000F12.50");
  SysFreeString(text);
  EXPECT_EQ(generate->MoveTo(0, 0, 0, 0, 1, nullptr), E_POINTER);
  generate->Release();
  controller->Release();
  defaults->Release();
}

// One member of an interface as the type library records it.
struct MemberCase {
  const wchar_t* iface;
  MEMBERID id;
  INVOKEKIND kind;
  int params;
  std::vector<const wchar_t*> names;  // the member, then its parameters
};

const MemberCase kMembers[] = {
    // IDefaults
    {L"IDefaults", 0x60010000, INVOKE_FUNC, 1, {L"DefaultProbeRadiusAddress", L"pVal"}},
    {L"IDefaults", 0x60010001, INVOKE_FUNC, 1, {L"DefaultProtectedBCMoveXYZ", L"pMove"}},
    {L"IDefaults", 0x60010002, INVOKE_FUNC, 1, {L"DefaultWorkOffsetString", L"pResult"}},
    {L"IDefaults", 0x60010003, INVOKE_FUNC, 1, {L"DefaultInchMMTest", L"pResult"}},
    {L"IDefaults", 0x60010004, INVOKE_FUNC, 1, {L"DefaultEnableProbe", L"pResult"}},
    {L"IDefaults", 0x60010005, INVOKE_FUNC, 1, {L"DefaultDisableProbe", L"pResult"}},
    {L"IDefaults", 0x60010006, INVOKE_FUNC, 5, {L"DefaultToolOffset", L"toolNumber", L"offsettype", L"wear", L"geom", L"pResult"}},
    {L"IDefaults", 0x60010007, INVOKE_FUNC, 2, {L"DefaultLoadProbe", L"toolNumber", L"pResult"}},
    {L"IDefaults", 0x60010008, INVOKE_FUNC, 1, {L"DefaultProgramSetup", L"pResult"}},
    {L"IDefaults", 0x60010009, INVOKE_FUNC, 2, {L"DefaultProgId", L"prgid", L"pResult"}},
    {L"IDefaults", 0x6001000a, INVOKE_FUNC, 2, {L"DefaultMoveRotary", L"axisID", L"pResult"}},
    {L"IDefaults", 0x6001000b, INVOKE_FUNC, 1, {L"DefaultMeasurePointBCTP", L"pResult"}},
    {L"IDefaults", 0x6001000c, INVOKE_FUNC, 3, {L"DefaultMeasurementAddress", L"px", L"py", L"pz"}},
    {L"IDefaults", 0x6001000d, INVOKE_FUNC, 1, {L"DefaultEndProgram", L"pResult"}},
    {L"IDefaults", 0x6001000e, INVOKE_FUNC, 1, {L"DefaultExecuteEnd", L"pResult"}},
    {L"IDefaults", 0x6001000f, INVOKE_FUNC, 1, {L"DefaultWorkOffset", L"pResult"}},
    {L"IDefaults", 0x60010010, INVOKE_FUNC, 1, {L"DefaultUnprotectedBCMoveXYZ", L"pMove"}},
    {L"IDefaults", 0x60010011, INVOKE_FUNC, 1, {L"DefaultCWCircularBCMoveXYZ", L"pMove"}},
    {L"IDefaults", 0x60010012, INVOKE_FUNC, 1, {L"DefaultCCWCircularBCMoveXYZ", L"pMove"}},
    {L"IDefaults", 0x60010013, INVOKE_FUNC, 1, {L"DefaultPlaneXY", L"setting"}},
    {L"IDefaults", 0x60010014, INVOKE_FUNC, 1, {L"DefaultPlaneXZ", L"setting"}},
    {L"IDefaults", 0x60010015, INVOKE_FUNC, 1, {L"DefaultPlaneYZ", L"setting"}},
    {L"IDefaults", 0x60010016, INVOKE_FUNC, 2, {L"DefaultWorkOffsetName", L"wofn", L"pResult"}},
    {L"IDefaults", 0x60010017, INVOKE_FUNC, 4, {L"DefaultUnits", L"inchmm", L"pUnitsMacro", L"pUnitsExpected", L"pUnitsAddress"}},
    {L"IDefaults", 0x60010018, INVOKE_FUNC, 1, {L"DefaultMeasurePointBCTPXY", L"pResult"}},
    {L"IDefaults", 0x60010019, INVOKE_FUNC, 1, {L"DefaultMeasurePointBCTPZ", L"pResult"}},
    {L"IDefaults", 0x6001001a, INVOKE_FUNC, 2, {L"DefaultVariablesAddressRange", L"pLow", L"pHigh"}},
    {L"IDefaults", 0x6001001b, INVOKE_FUNC, 1, {L"DefaultInterfaceConnection", L"pConnect"}},
    {L"IDefaults", 0x6001001c, INVOKE_FUNC, 5, {L"DefaultToolCompensationAddress", L"offsettype", L"pLenWear", L"pLenGeo", L"pRadWear", L"pRadGeo"}},
    {L"IDefaults", 0x6001001d, INVOKE_FUNC, 2, {L"DefaultPrecision", L"pLeftPrecision", L"pRightPrecision"}},
    {L"IDefaults", 0x6001001e, INVOKE_FUNC, 1, {L"DefaultProgramFinish", L"pResult"}},
    {L"IDefaults", 0x6001001f, INVOKE_FUNC, 2, {L"DefaultTempComp", L"temper", L"pResult"}},
    // IController
    {L"IController", 0x60010000, INVOKE_FUNC, 1, {L"SetMachineDef", L"newVal"}},
    {L"IController", 0x60010001, INVOKE_FUNC, 1, {L"SetControllerClass", L"newVal"}},
    {L"IController", 0x60010002, INVOKE_FUNC, 1, {L"SetChannel", L"newVal"}},
    {L"IController", 0x60010003, INVOKE_PROPERTYGET, 1, {L"MacroTypes", L"pVal"}},
    {L"IController", 0x60010004, INVOKE_PROPERTYPUT, 1, {L"MacroType"}},
    {L"IController", 0x60010005, INVOKE_PROPERTYGET, 1, {L"ProbingAxes", L"pVal"}},
    {L"IController", 0x60010006, INVOKE_PROPERTYGET, 1, {L"AllowedChannelTypes", L"pVal"}},
    {L"IController", 0x60010007, INVOKE_FUNC, 2, {L"GetChannelTypes", L"ControllerType", L"pChannelTypes"}},
    {L"IController", 0x60010008, INVOKE_FUNC, 1, {L"GetMachineDef", L"ppMachine"}},
    {L"IController", 0x60010009, INVOKE_FUNC, 1, {L"GetControllerClass", L"machineClass"}},
    // IController2
    {L"IController2", 0x60020000, INVOKE_FUNC, 2, {L"GetAxesMap", L"cAxes", L"pAxes"}},
    {L"IController2", 0x60020001, INVOKE_FUNC, 0, {L"ClearIndex"}},
    {L"IController2", 0x60020002, INVOKE_PROPERTYGET, 1, {L"RunningInterfac", L"pVal"}},
    {L"IController2", 0x60020002, INVOKE_PROPERTYPUT, 1, {L"RunningInterfac"}},
    {L"IController2", 0x60020004, INVOKE_PROPERTYGET, 1, {L"InteractiveUpdateStatus", L"pVal"}},
    {L"IController2", 0x60020004, INVOKE_PROPERTYPUT, 1, {L"InteractiveUpdateStatus"}},
    // IInteractive
    {L"IInteractive", 0x60010000, INVOKE_FUNC, 9, {L"UpdateWorkOffset", L"gcode", L"progname", L"file", L"rz", L"ry", L"rx", L"dz", L"dy", L"dx"}},
    {L"IInteractive", 0x60010001, INVOKE_FUNC, 5, {L"UpdateToolOffset", L"toolNumber", L"progname", L"file", L"dd", L"dl"}},
    {L"IInteractive", 0x60010002, INVOKE_FUNC, 2, {L"WriteCncVar", L"index", L"val"}},
    {L"IInteractive", 0x60010003, INVOKE_FUNC, 2, {L"ReadCncVar", L"index", L"pVar"}},
    {L"IInteractive", 0x60010004, INVOKE_PROPERTYGET, 1, {L"LiveUpdate", L"pVal"}},
    {L"IInteractive", 0x60010004, INVOKE_PROPERTYPUT, 1, {L"LiveUpdate"}},
    // IGenerate
    {L"IGenerate", 0x60010000, INVOKE_FUNC, 2, {L"Comment", L"Comment", L"pResult"}},
    {L"IGenerate", 0x60010001, INVOKE_FUNC, 4, {L"OutputStoredPointBC", L"high", L"low", L"index", L"pResult"}},
    {L"IGenerate", 0x60010002, INVOKE_FUNC, 3, {L"Evaluate", L"high", L"low", L"pResult"}},
    {L"IGenerate", 0x60010003, INVOKE_FUNC, 2, {L"UpdateLineTerminator", L"line", L"pResult"}},
    {L"IGenerate", 0x60010004, INVOKE_FUNC, 2, {L"ProgramName", L"progname", L"pResult"}},
    {L"IGenerate", 0x60010005, INVOKE_FUNC, 2, {L"ProgramNumber", L"macronum", L"pResult"}},
    {L"IGenerate", 0x60010006, INVOKE_FUNC, 3, {L"ProbeRadiusID", L"prbfile", L"tipfile", L"pResult"}},
    {L"IGenerate", 0x60010007, INVOKE_FUNC, 3, {L"AlignmentID", L"high", L"low", L"pResult"}},
    {L"IGenerate", 0x60010008, INVOKE_FUNC, 3, {L"ProgramHeader", L"nc_progname", L"Comment", L"pResult"}},
    {L"IGenerate", 0x60010009, INVOKE_FUNC, 1, {L"Synchronize", L"pResult"}},
    {L"IGenerate", 0x6001000a, INVOKE_FUNC, 7, {L"CircularMove", L"cAxes", L"pStart", L"pCenter", L"pEnd", L"plndir", L"speed", L"pResult"}},
    {L"IGenerate", 0x6001000b, INVOKE_FUNC, 3, {L"MoveWrist", L"a", L"b", L"pbstr"}},
    {L"IGenerate", 0x6001000c, INVOKE_FUNC, 7, {L"WorkOffsetAddresses", L"WorkString", L"wx", L"wy", L"wz", L"wa", L"wb", L"wc"}},
    {L"IGenerate", 0x6001000d, INVOKE_FUNC, 3, {L"SetLocalVariable", L"varnum", L"varval", L"pVal"}},
    {L"IGenerate", 0x6001000e, INVOKE_FUNC, 2, {L"IncrLocalVariable", L"varnum", L"pVal"}},
    {L"IGenerate", 0x6001000f, INVOKE_FUNC, 2, {L"WaitLocalVariableZero", L"varnum", L"pVal"}},
    {L"IGenerate", 0x60010010, INVOKE_FUNC, 1, {L"IncludeUtilMacros", L"newVal"}},
    {L"IGenerate", 0x60010011, INVOKE_FUNC, 1, {L"DropIsNeeded", L"pVal"}},
    {L"IGenerate", 0x60010012, INVOKE_FUNC, 1, {L"PointReturnType", L"pVal"}},
    {L"IGenerate", 0x60010013, INVOKE_FUNC, 6, {L"MoveTo", L"x", L"y", L"z", L"speed", L"isProtected", L"pResult"}},
    {L"IGenerate", 0x60010014, INVOKE_FUNC, 11, {L"Measure", L"x", L"y", L"z", L"dx", L"dy", L"dz", L"speed", L"prehit", L"retract", L"measType", L"pResult"}},
    {L"IGenerate", 0x60010015, INVOKE_FUNC, 6, {L"MakeProbingMacros", L"macroBase", L"settingsBase", L"outPath", L"LoadProbeStr", L"EnableProbeStr", L"DisableProbeStr"}},
    {L"IGenerate", 0x60010016, INVOKE_FUNC, 1, {L"MeasureIntoPartNeeded", L"pVal"}},
    {L"IGenerate", 0x60010017, INVOKE_FUNC, 4, {L"PromptTraceField", L"prompt", L"high", L"low", L"pResult"}},
    {L"IGenerate", 0x60010018, INVOKE_FUNC, 3, {L"MoveTable", L"a", L"f", L"pbstr"}},
    {L"IGenerate", 0x60010019, INVOKE_FUNC, 4, {L"MoveTables", L"a", L"f", L"t", L"pbstr"}},
    // IGenerate2
    {L"IGenerate2", 0x60010000, INVOKE_PROPERTYGET, 1, {L"LoadProbeString", L"pVal"}},
    {L"IGenerate2", 0x60010001, INVOKE_PROPERTYGET, 1, {L"ProgramStartString", L"pVal"}},
    {L"IGenerate2", 0x60010002, INVOKE_PROPERTYGET, 1, {L"EnableProbeString", L"pVal"}},
    {L"IGenerate2", 0x60010003, INVOKE_FUNC, 11, {L"MeasureEdgeSurface", L"x", L"y", L"z", L"dx", L"dy", L"dz", L"speed", L"prehit", L"retract", L"measType", L"pResult"}},
    {L"IGenerate2", 0x60010004, INVOKE_FUNC, 11, {L"MeasureEdge", L"x", L"y", L"z", L"dx", L"dy", L"dz", L"speed", L"prehit", L"retract", L"measType", L"pResult"}},
    // IMakeCtrlr
    {L"IMakeCtrlr", 0x60010000, INVOKE_FUNC, 2, {L"GetController", L"pD", L"ppUnk"}},
    {L"IMakeCtrlr", 0x60010001, INVOKE_FUNC, 2, {L"GetControllerById", L"ID", L"ppUnk"}},
    // IProgSink
    {L"IProgSink", 1, INVOKE_PROPERTYPUT, 1, {L"PartProgram"}},
    {L"IProgSink", 2, INVOKE_FUNC, 0, {L"Shutdown"}},
    {L"IProgSink", 3, INVOKE_PROPERTYPUT, 1, {L"ParentMachine"}},
    {L"IProgSink", 4, INVOKE_PROPERTYGET, 1, {L"EventStatus", L"pVal"}},
    {L"IProgSink", 4, INVOKE_PROPERTYPUT, 1, {L"EventStatus"}},
    // IFocas
    {L"IFocas", 0x60010000, INVOKE_FUNC, 1, {L"Connect", L"connstr"}},
    {L"IFocas", 0x60010001, INVOKE_FUNC, 0, {L"Disconnect"}},
    {L"IFocas", 0x60010002, INVOKE_FUNC, 1, {L"GetStatInfo", L"pbstr"}},
    {L"IFocas", 0x60010003, INVOKE_FUNC, 2, {L"ReadMacroString", L"ppos", L"pbstr"}},
    {L"IFocas", 0x60010004, INVOKE_FUNC, 2, {L"ReadMacroVariable", L"varnum", L"pVar"}},
    {L"IFocas", 0x60010005, INVOKE_FUNC, 3, {L"FanucToDouble", L"mcr_val", L"dec_val", L"pDblVal"}},
    {L"IFocas", 0x60010006, INVOKE_FUNC, 3, {L"StringToFanuc", L"instring", L"pmcr_val", L"pdec_val"}},
    {L"IFocas", 0x60010007, INVOKE_FUNC, 2, {L"ReadMacroVariableDbl", L"macNumber", L"pVal"}},
    {L"IFocas", 0x60010008, INVOKE_FUNC, 3, {L"DoubleToFanuc", L"val", L"pmcr_val", L"pdec_val"}},
    {L"IFocas", 0x60010009, INVOKE_FUNC, 2, {L"WriteMacroVariable", L"macNumber", L"val"}},
    {L"IFocas", 0x6001000a, INVOKE_FUNC, 2, {L"WriteMacroVariableDbl", L"macNumber", L"dval"}},
    {L"IFocas", 0x6001000b, INVOKE_FUNC, 1, {L"StartDownload", L"pStatus"}},
    {L"IFocas", 0x6001000c, INVOKE_FUNC, 1, {L"EndDownload", L"pStatus"}},
    {L"IFocas", 0x6001000d, INVOKE_FUNC, 2, {L"WriteDownloadLine", L"line", L"pcount"}},
    {L"IFocas", 0x6001000e, INVOKE_PROPERTYGET, 1, {L"ConnectStatus", L"pVal"}},
    // IInterfac
    {L"IInterfac", 0x60010000, INVOKE_FUNC, 3, {L"SetBaseAddresses", L"Program", L"Macro", L"PersistedMacro"}},
    {L"IInterfac", 0x60010001, INVOKE_FUNC, 2, {L"SetAxesMap", L"cAxes", L"pAxes"}},
    {L"IInterfac", 0x60010002, INVOKE_FUNC, 2, {L"GetStatus", L"ProbeBitString", L"pVal"}},
    {L"IInterfac", 0x60010003, INVOKE_FUNC, 2, {L"CheckProbeSeated", L"ProbeBitString", L"pSeated"}},
    {L"IInterfac", 0x60010004, INVOKE_FUNC, 0, {L"ResetCnc"}},
    {L"IInterfac", 0x60010005, INVOKE_FUNC, 1, {L"SetMoveSpeed", L"speed"}},
    {L"IInterfac", 0x60010006, INVOKE_FUNC, 1, {L"SetTouchSpeed", L"TouchSpeed"}},
    {L"IInterfac", 0x60010007, INVOKE_FUNC, 3, {L"Move", L"x", L"y", L"z"}},
    {L"IInterfac", 0x60010008, INVOKE_FUNC, 3, {L"MoveRotaryTable", L"axisID", L"angle1", L"direction"}},
    {L"IInterfac", 0x60010009, INVOKE_FUNC, 4, {L"MoveWrist", L"Axisid1", L"angle1", L"axisid2", L"Angle2"}},
    {L"IInterfac", 0x6001000a, INVOKE_FUNC, 1, {L"SetRotarySpeed", L"AngularSpeed"}},
    {L"IInterfac", 0x6001000b, INVOKE_FUNC, 3, {L"Measure", L"x", L"y", L"z"}},
    {L"IInterfac", 0x6001000c, INVOKE_FUNC, 2, {L"GetRotaryTablePosition", L"axisID", L"Angle"}},
    {L"IInterfac", 0x6001000d, INVOKE_FUNC, 0, {L"StopProbe"}},
    {L"IInterfac", 0x6001000e, INVOKE_FUNC, 9, {L"GetLastHitPosition", L"x", L"y", L"z", L"a", L"b", L"C", L"U", L"V", L"W"}},
    {L"IInterfac", 0x6001000f, INVOKE_FUNC, 0, {L"ResetHitFlag"}},
    {L"IInterfac", 0x60010010, INVOKE_FUNC, 3, {L"GetLastProbingVector", L"I", L"J", L"K"}},
    {L"IInterfac", 0x60010011, INVOKE_FUNC, 9, {L"GetPosition", L"px", L"py", L"pz", L"pA", L"pB", L"pC", L"pU", L"pV", L"pW"}},
    {L"IInterfac", 0x60010012, INVOKE_FUNC, 0, {L"ReqPosition"}},
    {L"IInterfac", 0x60010013, INVOKE_FUNC, 0, {L"ExitMonitor"}},
    {L"IInterfac", 0x60010014, INVOKE_FUNC, 2, {L"InitializeData", L"start", L"end"}},
    {L"IInterfac", 0x60010015, INVOKE_PROPERTYGET, 1, {L"Opcodei", L"pVal"}},
    {L"IInterfac", 0x60010015, INVOKE_PROPERTYPUT, 1, {L"Opcodei"}},
    {L"IInterfac", 0x60010017, INVOKE_PROPERTYGET, 1, {L"LastOp", L"pVal"}},
    {L"IInterfac", 0x60010017, INVOKE_PROPERTYPUT, 1, {L"LastOp"}},
    {L"IInterfac", 0x60010019, INVOKE_PROPERTYGET, 1, {L"CmdStatus", L"pVal"}},
    {L"IInterfac", 0x60010019, INVOKE_PROPERTYPUT, 1, {L"CmdStatus"}},
    // ITcpClient
    {L"ITcpClient", 0x60010000, INVOKE_FUNC, 1, {L"Connect", L"connstr"}},
    {L"ITcpClient", 0x60010001, INVOKE_FUNC, 0, {L"Disconnect"}},
    {L"ITcpClient", 0x60010002, INVOKE_FUNC, 1, {L"GetResponse", L"ppMsg"}},
    {L"ITcpClient", 0x60010003, INVOKE_FUNC, 1, {L"GetCommand", L"ppMsg"}},
    {L"ITcpClient", 0x60010004, INVOKE_PROPERTYGET, 1, {L"ConnectStatus", L"pVal"}},
    // ICncAutomation
    {L"ICncAutomation", 0x60010000, INVOKE_PROPERTYPUT, 1, {L"ProgramState"}},
    {L"ICncAutomation", 0x60010001, INVOKE_PROPERTYPUT, 1, {L"Error"}},
    {L"ICncAutomation", 0x60010002, INVOKE_PROPERTYPUT, 1, {L"Result"}},
    // IAppSink
    {L"IAppSink", 0x60020000, INVOKE_FUNC, 1, {L"Attach", L"IAppObjectEvents"}},
    {L"IAppSink", 0x60020001, INVOKE_FUNC, 0, {L"CancelExecution"}},
    {L"IAppSink", 0x60020002, INVOKE_PROPERTYGET, 1, {L"TerminationStatus", L"pVal"}},
};

// The place of an interface's first own member in its member table.
int FirstSlot(const wchar_t* iface) {
  std::wstring name = iface;
  if (name == L"IProgSink" || name == L"IAppSink") return 7;  // after IDispatch
  if (name == L"IController2") return 13;                      // after IController
  return 3;                                                    // after IUnknown
}

IID IidOf(const wchar_t* iface) {
  static const std::pair<const wchar_t*, const IID*> ids[] = {
      {L"IDefaults", &IID_IDefaults},       {L"IController", &IID_IController}, {L"IController2", &IID_IController2},
      {L"IInteractive", &IID_IInteractive}, {L"IGenerate", &IID_IGenerate},     {L"IGenerate2", &IID_IGenerate2},
      {L"IMakeCtrlr", &IID_IMakeCtrlr},     {L"IProgSink", &IID_IProgSink},     {L"IFocas", &IID_IFocas},
      {L"IInterfac", &IID_IInterfac},       {L"ITcpClient", &IID_ITcpClient},   {L"ICncAutomation", &IID_ICncAutomation},
      {L"IAppSink", &IID_IAppSink}};
  for (const auto& [name, iid] : ids)
    if (std::wstring(name) == iface) return *iid;
  return IID_NULL;
}

class RegisteredTypeLibrary : public ComClient {
 protected:
  void SetUp() override {
    ComClient::SetUp();
    ASSERT_EQ(LoadRegTypeLib(LIBID_KOLVANELib, 1, 0, LOCALE_NEUTRAL, &library_), S_OK);
  }
  void TearDown() override {
    if (library_) library_->Release();
    ComClient::TearDown();
  }
  // The member table view of an interface (for the dual one, its interface half).
  ITypeInfo* VtableInfo(REFIID iid) {
    ITypeInfo* info = nullptr;
    if (FAILED(library_->GetTypeInfoOfGuid(iid, &info))) return nullptr;
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    bool dispatch = attr->typekind == TKIND_DISPATCH;
    info->ReleaseTypeAttr(attr);
    if (!dispatch) return info;
    HREFTYPE ref;
    ITypeInfo* vtable = nullptr;
    if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &ref))) info->GetRefTypeInfo(ref, &vtable);
    info->Release();
    return vtable;
  }
  ITypeLib* library_ = nullptr;
};

TEST_F(RegisteredTypeLibrary, IdentityVersionAndHelpString) {
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(library_->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, LIBID_KOLVANELib);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  EXPECT_EQ(attr->syskind, SYS_WIN64);
  library_->ReleaseTLibAttr(attr);
  BSTR name = nullptr, help = nullptr;
  ASSERT_EQ(library_->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
  EXPECT_STREQ(name, L"KOLVANELib");
  EXPECT_STREQ(help, L"Kolvane 1.0 Type Library");
  SysFreeString(name);
  SysFreeString(help);
}

TEST_F(RegisteredTypeLibrary, EveryInterfaceHasItsMembersInOrder) {
  std::wstring current;
  ITypeInfo* info = nullptr;
  UINT index = 0;
  auto finish = [&] {
    if (info == nullptr) return;
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    EXPECT_EQ(attr->cFuncs, index) << Narrow(current) << " has members beyond those expected";
    info->ReleaseTypeAttr(attr);
    info->Release();
    info = nullptr;
  };
  for (const MemberCase& m : kMembers) {
    if (current != m.iface) {
      finish();
      current = m.iface;
      index = 0;
      info = VtableInfo(IidOf(m.iface));
      ASSERT_NE(info, nullptr) << Narrow(current) << " is missing from the type library";
    }
    SCOPED_TRACE(Narrow(current) + "::" + Narrow(m.names[0]));
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(index, &f), S_OK);
    EXPECT_EQ(f->memid, m.id);
    EXPECT_EQ(f->invkind, m.kind);
    EXPECT_EQ(f->cParams, m.params);
    EXPECT_EQ(f->oVft / static_cast<SHORT>(sizeof(void*)), FirstSlot(m.iface) + static_cast<int>(index));
    BSTR names[16] = {};
    UINT count = 0;
    EXPECT_EQ(info->GetNames(f->memid, names, 16, &count), S_OK);
    // A property's getter and setter share the member id; GetNames answers for the
    // getter, so a setter's own parameter name is not compared.
    if (m.kind != INVOKE_PROPERTYPUT) {
      EXPECT_EQ(count, m.names.size());
      for (UINT i = 0; i < count && i < m.names.size(); ++i) EXPECT_STREQ(names[i], m.names[i]) << "name " << i;
    } else {
      EXPECT_GE(count, 1u);
      if (count >= 1) {
        EXPECT_STREQ(names[0], m.names[0]);
      }
    }
    for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);
    info->ReleaseFuncDesc(f);
    ++index;
  }
  finish();
}

TEST_F(RegisteredTypeLibrary, InterfaceKindsAndFlags) {
  struct Case {
    const IID* iid;
    bool vtableView;  // the member table half of a dual interface
    TYPEKIND kind;
    WORD flags;   // that must be set
    WORD absent;  // that must not be set
  };
  const WORD dual = TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE;
  const WORD automation = dual | TYPEFLAG_FOLEAUTOMATION;
  const Case cases[] = {
      {&IID_IDefaults, false, TKIND_INTERFACE, 0, automation},
      {&IID_IController2, false, TKIND_INTERFACE, 0, automation},
      {&IID_IInterfac, false, TKIND_INTERFACE, 0, automation},
      {&IID_IProgSink, false, TKIND_DISPATCH, dual, 0},
      {&IID_IProgSink, true, TKIND_INTERFACE, automation, 0},
      {&IID_IAppSink, false, TKIND_INTERFACE, TYPEFLAG_FDISPATCHABLE, TYPEFLAG_FDUAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(GuidText(*c.iid)) + (c.vtableView ? " member table" : ""));
    ITypeInfo* info = nullptr;
    if (c.vtableView)
      info = VtableInfo(*c.iid);
    else
      library_->GetTypeInfoOfGuid(*c.iid, &info);
    ASSERT_NE(info, nullptr);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, c.kind);
    EXPECT_EQ(attr->wTypeFlags & c.flags, c.flags) << std::hex << attr->wTypeFlags;
    EXPECT_EQ(attr->wTypeFlags & c.absent, 0) << std::hex << attr->wTypeFlags;
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
  // IController2 derives from IController.
  ITypeInfo* derived = VtableInfo(IID_IController2);
  ASSERT_NE(derived, nullptr);
  HREFTYPE ref;
  ITypeInfo* base = nullptr;
  ASSERT_EQ(derived->GetRefTypeOfImplType(0, &ref), S_OK);
  ASSERT_EQ(derived->GetRefTypeInfo(ref, &base), S_OK);
  TYPEATTR* attr = nullptr;
  base->GetTypeAttr(&attr);
  EXPECT_EQ(attr->guid, IID_IController);
  base->ReleaseTypeAttr(attr);
  base->Release();
  derived->Release();
}

TEST_F(RegisteredTypeLibrary, EveryClassListsItsInterfacesDefaultFirst) {
  struct Case {
    const CLSID* clsid;
    const wchar_t* name;
    std::vector<IID> interfaces;
  };
  const std::vector<IID> focas = {IID_IFocas, IID_IInterfac};
  const Case cases[] = {
      {&CLSID_Generic, L"Generic",
       {IID_IDefaults, IID_IController, IID_IController2, IID_IInteractive, IID_IGenerate, IID_IGenerate2}},
      {&CLSID_MakeCtrlr, L"MakeCtrlr", {IID_IMakeCtrlr}},
      {&CLSID_ProgSink, L"ProgSink", {IID_IProgSink, IID_IPartProgramEvents}},
      {&CLSID_Focas, L"Focas", focas},
      {&CLSID_Focas15, L"Focas15", focas},
      {&CLSID_Focas16, L"Focas16", focas},
      {&CLSID_Focas15i, L"Focas15i", focas},
      {&CLSID_Focas15ie, L"Focas15ie", focas},
      {&CLSID_Focas30ie, L"Focas30ie", focas},
      {&CLSID_Focas30i, L"Focas30i", focas},
      {&CLSID_FocasTest, L"FocasTest", focas},
      {&CLSID_SiemensTcpClient, L"SiemensTcpClient", {IID_ITcpClient, IID_IInterfac, IID_IInteractive, IID_ICncAutomation}},
      {&CLSID_AppSink, L"AppSink", {IID_IAppSink, IID_IAppObjectEvents}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    ITypeInfo* info = nullptr;
    ASSERT_EQ(library_->GetTypeInfoOfGuid(*c.clsid, &info), S_OK);
    BSTR name = nullptr, help = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(std::wstring(help ? help : L""), std::wstring(c.name) + L" Class");
    SysFreeString(name);
    SysFreeString(help);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    ASSERT_EQ(attr->cImplTypes, c.interfaces.size());
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < c.interfaces.size(); ++i) {
      HREFTYPE ref;
      ITypeInfo* listed = nullptr;
      ASSERT_EQ(info->GetRefTypeOfImplType(i, &ref), S_OK);
      ASSERT_EQ(info->GetRefTypeInfo(ref, &listed), S_OK);
      TYPEATTR* listedAttr = nullptr;
      listed->GetTypeAttr(&listedAttr);
      EXPECT_EQ(listedAttr->guid, c.interfaces[i]) << "interface " << i;
      listed->ReleaseTypeAttr(listedAttr);
      listed->Release();
      INT flags = 0;
      info->GetImplTypeFlags(i, &flags);
      EXPECT_EQ((flags & IMPLTYPEFLAG_FDEFAULT) != 0, i == 0) << "interface " << i;
    }
    info->Release();
  }
}

}  // namespace
