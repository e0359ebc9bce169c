// A real COM client of kolvane.dll, as a Windows host uses it: the system's
// regsvr32 registers the module, the registry holds the layout that hosts and the
// system rely on, and objects are created by ProgID with CoCreateInstance. Links
// nothing of the library; knows it by its file, its identifiers and the interface
// declarations a host includes.
//
// Registration changes the machine's registry, so the tests of this program run
// one at a time (ctest resource lock); each test registers the module first and
// unregisters it at the end.
#include "com_client.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "machines/machine_definition.h"
#include "tests/support/portable.h"

using namespace com_client;

namespace {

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
  // Unregistering what is not registered any more is no failure.
  EXPECT_EQ(Regsvr32(true), 0);
  CLSID clsid;
  EXPECT_TRUE(FAILED(CLSIDFromProgID(L"Kolvane.MakeCtrlr", &clsid)));
  ITypeLib* library = nullptr;
  EXPECT_TRUE(FAILED(LoadRegTypeLib(LIBID_KOLVANELib, 1, 0, LOCALE_NEUTRAL, &library)));
  if (library) library->Release();
}

// The host's event interfaces belong to the host's type library: keys that the host's
// own registration wrote for them (here by the registry tool, as another program of
// the system) are exactly as they were after the module is registered and after it
// is unregistered, and where the host has written none the module writes none. The
// library's own automation interface IProgSink keeps its key.
TEST_F(ComClient, RegistrationLeavesTheHostsEventInterfacesAlone) {
  const IID* hostInterfaces[] = {&IID_IPartProgramEvents, &IID_IAppObjectEvents};
  struct RemoveAtEnd {
    ~RemoveAtEnd() {
      for (const std::wstring& key : keys) RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    }
    std::vector<std::wstring> keys;
  } written;
  // The module as the host finds it: not registered yet.
  ASSERT_EQ(Regsvr32(true), 0);
  for (const IID* iid : hostInterfaces) ASSERT_EQ(KeyContents(L"Interface\\" + GuidText(*iid)), "absent");
  ASSERT_EQ(Regsvr32(false), 0);
  for (const IID* iid : hostInterfaces)
    EXPECT_EQ(KeyContents(L"Interface\\" + GuidText(*iid)), "absent") << "registration wrote a key of the host";
  ASSERT_EQ(Regsvr32(true), 0);
  const std::wstring hostLibrary = L"{8A4E2C10-5B3D-4F7E-9A61-2D0C7B9E4F35}";
  for (const IID* iid : hostInterfaces) {
    const std::wstring key = L"HKCR\\Interface\\" + GuidText(*iid);
    written.keys.push_back(key.substr(5));
    const std::wstring adds[] = {
        L"reg.exe add \"" + key + L"\" /ve /d HostEvents /f",
        L"reg.exe add \"" + key + L"\\ProxyStubClsid32\" /ve /d {00020420-0000-0000-C000-000000000046} /f",
        L"reg.exe add \"" + key + L"\\TypeLib\" /ve /d " + hostLibrary + L" /f",
        L"reg.exe add \"" + key + L"\\TypeLib\" /v Version /d 2.1 /f",
        L"reg.exe add \"" + key + L"\" /v HostFlags /t REG_DWORD /d 7 /f",
    };
    for (const std::wstring& add : adds) ASSERT_EQ(RunProgram(add), 0) << Narrow(add);
  }
  std::vector<std::string> before;
  for (const std::wstring& key : written.keys) before.push_back(KeyContents(key));
  for (bool unregister : {false, true}) {
    SCOPED_TRACE(unregister ? "after unregistration" : "after registration");
    ASSERT_EQ(Regsvr32(unregister), 0);
    for (size_t i = 0; i < written.keys.size(); ++i) EXPECT_EQ(KeyContents(written.keys[i]), before[i]);
    const std::wstring progSink = L"Interface\\" + GuidText(IID_IProgSink);
    EXPECT_EQ(ClassesValue(progSink + L"\\TypeLib"),
              unregister ? std::nullopt : std::optional<std::wstring>(GuidText(LIBID_KOLVANELib)));
  }
  EXPECT_FALSE(ClassesKeyExists(L"Interface\\" + GuidText(IID_IAppSink)));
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
// the module as not available and is named in the output. (FocasTest, whose one
// instance then lives as long as the module, has a test of its own.)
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

// The module may be unloaded only while none of its objects lives. (Before the
// FocasTest test: its shared instance lives as long as the module.)
TEST_F(ComClient, ModuleStaysLoadedWhileAnObjectLives) {
  IMakeCtrlr* factory = nullptr;
  CREATE(L"Kolvane.MakeCtrlr", IMakeCtrlr, factory);
  HMODULE module = GetModuleHandleW(ModuleFile().c_str());
  ASSERT_NE(module, nullptr) << "CoCreateInstance did not load " << Narrow(ModuleFile());
  auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), S_FALSE);
  factory->Release();
  EXPECT_EQ(canUnload(), S_OK);
}

// The module's resources: the type library that registration hands to the system
// and the string table with the project name.
TEST(ModuleResources, TypeLibraryAndProjectName) {
  HMODULE module = LoadLibraryExW(ModuleFile().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), L"TYPELIB"), nullptr);
  wchar_t text[64] = {};
  EXPECT_EQ(LoadStringW(module, 100, text, 64), 7);
  EXPECT_STREQ(text, L"Kolvane");
  FreeLibrary(module);
}

TEST_F(ComClient, FocasTestIsOneSharedObject) {
  IFocas* first = nullptr;
  IFocas* second = nullptr;
  CREATE(L"Kolvane.FocasTest", IFocas, first);
  CREATE(L"Kolvane.FocasTest.1", IFocas, second);
  EXPECT_EQ(first, second);
  IInterfac* probing = nullptr;
  EXPECT_EQ(first->QueryInterface(IID_IInterfac, reinterpret_cast<void**>(&probing)), S_OK);
  if (probing) probing->Release();
  Outer outer;
  EXPECT_EQ(CoCreateInstance(CLSID_FocasTest, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&outer.inner)),
            CLASS_E_NOAGGREGATION);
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
  {
    // Without "tcl84.dll" on the search path (and no other Tcl named) macro
    // generation fails, showing nothing.
    kolvane::test_support::ScopedEnv noTcl("KOLVANE_TCL_LIBRARY", nullptr);
    BSTR none = SysAllocString(L"");
    EXPECT_EQ(generate->MakeProbingMacros(none, none, none, nullptr, nullptr, nullptr), E_FAIL);
    SysFreeString(none);
  }
  generate->Release();
  defaults->Release();
  factory->Release();
}

void WriteScript(const std::filesystem::path& path, const char* text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  ASSERT_TRUE(file.good()) << path;
}

// The probing macros of a FANUC machine, written by the family's header and
// template scripts through the registered server and the Tcl that the library
// loads (KOLVANE_TCL_LIBRARY names it in the Windows run). The script folder has no
// init.tcl of its own, so Tcl_Init takes the script library of the Tcl installation.
TEST_F(ComClient, MakeProbingMacrosRunsTheFamilysScripts) {
  kolvane::test_support::TempDir root("kolvane-macros-");
  const std::filesystem::path scripts = root.path() / "Fanuc";
  std::filesystem::create_directories(scripts);
  WriteScript(scripts / "KestrowFanucHeader.tcl",
              "# Addresses of the macros: a macro variable and a setting by their offsets, a program by its number.\n"
              "proc mv {offset} { return \"#[expr {$::MVARSBASE + $offset}]\" }\n"
              "proc sv {offset} { return \"#[expr {$::PERSVAR + $offset}]\" }\n"
              "proc program {n} { return [format O%04d [expr {$::MACROBASE + $n}]] }\n");
  WriteScript(scripts / "KestrowFanuc.tcl",
              "set f [open $FILENAME w]\n"
              "fconfigure $f -translation crlf\n"
              "puts $f %\n"
              "puts $f \"[program 0] ([string toupper $MACHINENAME] PROBE ON)\"\n"
              "puts $f $LOADPROBE\n"
              "puts $f $ENABLEPROBE\n"
              "puts $f \"[mv $MV_LASTOP]=$PROBEENABLE\"\n"
              "puts $f M99\n"
              "puts $f \"[program 1] (PROBE OFF)\"\n"
              "puts $f $DISABLEPROBE\n"
              "puts $f \"[mv $MV_LASTOP]=$PROBEDISABLE\"\n"
              "puts $f M99\n"
              "puts $f \"[program 2] (PROBE POINT)\"\n"
              "puts $f \"G31 X#24 Y#25 Z#26 F[sv $SV_PROBINGSPD]\"\n"
              "foreach axis {X Y Z} { puts $f \"[mv [set MV_${axis}OUT]]=#[set HIT$axis]\" }\n"
              "puts $f \"[mv $MV_CMDSTATUS]=$DATAPRESENT\"\n"
              "puts $f \"[mv $MV_LASTOP]=$PROBE\"\n"
              "puts $f M99\n"
              "puts $f %\n"
              "close $f\n");

  IMakeCtrlr* factory = nullptr;
  CREATE(L"Kolvane.MakeCtrlr", IMakeCtrlr, factory);
  kolvane::machines::MachineDefinition record = TestMachine();
  record.VariablesBase = 500;
  record.AxesMapString = u"XYZB";
  record.LoadProbeString = u"T12 M6";
  record.DisableProbeString = u"M20";
  IDefaults* defaults = nullptr;
  ASSERT_EQ(factory->GetController(kolvane::machines::AddressOf(&record), &defaults), S_OK);
  IGenerate* generate = nullptr;
  ASSERT_EQ(defaults->QueryInterface(IID_IGenerate, reinterpret_cast<void**>(&generate)), S_OK);
  BSTR macroBase = SysAllocString(L"9000"), settingsBase = SysAllocString(L"600");
  BSTR outPath = SysAllocString((root.path().wstring() + L"\\").c_str()), enable = SysAllocString(L"M19 P1");
  // The record's load and disable strings, the given enable string.
  EXPECT_EQ(generate->MakeProbingMacros(macroBase, settingsBase, outPath, nullptr, enable, nullptr), S_OK);
  SysFreeString(macroBase), SysFreeString(settingsBase), SysFreeString(outPath), SysFreeString(enable);
  generate->Release();
  defaults->Release();
  factory->Release();

  std::ifstream file(scripts / "KestrowFanuc.cnc", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "%\r\n"
            "O9000 (MILL 1 PROBE ON)\r\n"
            "T12 M6\r\n"
            "M19 P1\r\n"
            "#525=0\r\n"
            "M99\r\n"
            "O9001 (PROBE OFF)\r\n"
            "M20\r\n"
            "#525=1\r\n"
            "M99\r\n"
            "O9002 (PROBE POINT)\r\n"
            "G31 X#24 Y#25 Z#26 F#604\r\n"
            "#530=#5061\r\n"
            "#531=#5062\r\n"
            "#532=#5063\r\n"
            "#526=1\r\n"
            "#525=7\r\n"
            "M99\r\n"
            "%\r\n");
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

}  // namespace
