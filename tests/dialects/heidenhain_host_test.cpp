// A host on Linux with a Heidenhain machine, end to end through the binary
// interface: the machine stored in the settings file, MakeCtrlr::GetControllerById,
// a whole conversational program with its side files, and a tool correction through
// the host's own table-transfer object handed over with SetChannel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The host's declarations first: on Windows the system's headers that come with
// the library's make S_OK and the like macros.
#include "tests/factory/host_interfaces.h"
#include "machines/machine_definition.h"
#include "tests/support/host_home.h"
#include "tests/support/portable.h"

namespace fs = std::filesystem;
// Inside namespace host, the host's own declarations win over the library's.
namespace host {
// Interfaces that the host only calls are declared outside an anonymous namespace:
// there, with no implementation in sight, the compiler may take every call for a
// call of a pure virtual member.
namespace heidenhain {

constexpr GUID IID_IInteractiveId = {0xD2ADF89D, 0x1FAD, 0x4647, {0xA5, 0xD6, 0xD5, 0xC5, 0xB7, 0x1E, 0x3C, 0xDC}};

// The first members of IController, as far as the host calls them.
struct IController : IUnknown {
  virtual HRESULT SetMachineDef(LONG*) = 0;
  virtual HRESULT SetControllerClass(LONG*) = 0;
  virtual HRESULT SetChannel(LONG*) = 0;
};
struct IInteractive : IUnknown {
  virtual HRESULT UpdateWorkOffset(BSTR, BSTR, BSTR, double, double, double, double, double, double) = 0;
  virtual HRESULT UpdateToolOffset(BSTR, BSTR, BSTR, double, double) = 0;
};

}  // namespace heidenhain

namespace {

using heidenhain::IController;
using heidenhain::IID_IInteractiveId;
using heidenhain::IInteractive;

// The host's table-transfer object: fourteen members the library never calls,
// then the six transfers, which serve the tool and exchange tables of a control
// directory and keep what is sent.
struct TableTransfer : IUnknown {
  HRESULT QueryInterface(const GUID*, void** out) override { return *out = nullptr, ++unexpected, E_NOINTERFACE; }
  uint32_t AddRef() override { return ++unexpected, 1; }
  uint32_t Release() override { return ++unexpected, 1; }
  virtual void Member3() { ++unexpected; }
  virtual void Member4() { ++unexpected; }
  virtual void Member5() { ++unexpected; }
  virtual void Member6() { ++unexpected; }
  virtual void Member7() { ++unexpected; }
  virtual void Member8() { ++unexpected; }
  virtual void Member9() { ++unexpected; }
  virtual void Member10() { ++unexpected; }
  virtual void Member11() { ++unexpected; }
  virtual void Member12() { ++unexpected; }
  virtual void Member13() { ++unexpected; }
  virtual int32_t FetchToolTable(BSTR local) { return Copy("TOOL.T", local, "fetch tools"); }
  virtual int32_t SendToolTable(BSTR local) { return Keep("TOOL.T", local, "send tools"); }
  virtual int32_t FetchTable(BSTR, BSTR) { return ++unexpected, 0; }
  virtual int32_t SendTable(BSTR, BSTR) { return ++unexpected, 0; }
  virtual int32_t FetchExchangeTable(BSTR local) { return Copy("TAB1.TAB", local, "fetch exchange"); }
  virtual int32_t SendExchangeTable(BSTR local, LONG flag) {
    return flag == 1 ? Keep("TAB1.TAB", local, "send exchange") : (++unexpected, 0);
  }

  static std::string Narrow(BSTR text) {
    std::string out;
    for (const char16_t* c = text; c && *c; ++c) out += static_cast<char>(*c);
    return out;
  }
  int32_t Copy(const std::string& table, BSTR local, const char* what) {
    calls.push_back(std::string(what) + " " + Narrow(local));
    std::error_code ec;
    return fs::copy_file(control / table, Narrow(local), fs::copy_options::overwrite_existing, ec) ? 1 : 0;
  }
  int32_t Keep(const std::string& table, BSTR local, const char* what) {
    calls.push_back(std::string(what) + " " + Narrow(local));
    std::ifstream in(Narrow(local), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    sent.push_back(table + ":" + s.str());
    return 1;
  }

  fs::path control;
  std::vector<std::string> calls, sent;
  int unexpected = 0;
};

// A millimetre Heidenhain machine with id 9 on the local network.
kolvane::machines::MachineDefinition Tnc9() {
  kolvane::machines::MachineDefinition r;
  r.MachineID = 9;
  r.MachineName = u"TNC 9";
  r.ControllerType = 13;
  r.InterfaceType = 32;
  r.Units = 1;
  r.UnitsExpected = 1.0;
  r.LineTerminater = 1;
  r.ConnectionText = u"127.0.0.1";
  r.MoveString = u"G01 X%x Y%y Z%z F%0f\r\n";
  r.ReqMeasStringZ = u"D00 Q70 P01 %x \r\nD00 Q71 P01 %y \r\nD00 Q72 P01 %z \r\n%TNC:\\ORVANT\\HELPERS\\MEAS1Z.H \r\n";
  return r;
}

class HeidenhainHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.ok());
    // The options file of the process's current directory is the one read.
    std::ofstream(home_.dir() / "CNC_HEID.INI") << "NO_M2\n";
    ASSERT_TRUE(lib_.Load(KOLVANE_LIBRARY_PATH)) << host_loader::LastError();
    IMakeCtrlr* make = nullptr;
    ASSERT_EQ(lib_.Create(CLSID_MakeCtrlr, IID_IMakeCtrlr, reinterpret_cast<void**>(&make)), S_OK);
    ASSERT_EQ(make->GetControllerById(9, &defaults_), S_OK);
    make->Release();
  }
  void TearDown() override {
    if (defaults_) defaults_->Release();
  }
  // Appends the block that the call just returned, through UpdateLineTerminator.
  void Add(HRESULT hr, HRESULT expected = S_OK) {
    ASSERT_EQ(hr, expected);
    BSTR line = nullptr;
    ASSERT_EQ(generate_->UpdateLineTerminator(t_, &line), S_OK);
    program_ += lib_.Text(line);
    lib_.SysFreeString(t_);
    t_ = nullptr;
  }
  BSTR Text(const char16_t* text) {
    texts_.push_back(lib_.SysAllocString(text));
    return texts_.back();
  }

  kolvane::test_support::HostHome home_{"kolvane-heidenhain-host-", {Tnc9()}};
  Library lib_;
  IDefaults* defaults_ = nullptr;
  IGenerate* generate_ = nullptr;
  std::vector<BSTR> texts_;
  std::u16string program_;
  BSTR t_ = nullptr;
};

TEST_F(HeidenhainHost, GeneratesAConversationalProgramWithItsSideFiles) {
  ASSERT_EQ(defaults_->QueryInterface(&IID_IGenerate, reinterpret_cast<void**>(&generate_)), S_OK);
  Add(generate_->ProgramHeader(Text(u"BORE.H"), Text(u"BORE CHECK"), &t_));
  Add(generate_->ProgramName(Text(u"C:\\Jobs\\Bore.prg"), &t_));
  Add(generate_->ProbeRadiusID(Text(u"PRB1"), Text(u"TIP1"), &t_), S_FALSE);
  Add(generate_->Comment(Text(u"Bore 1"), &t_));
  Add(generate_->MoveTo(10, 20, 5, 500, 1, &t_));
  Add(generate_->Measure(10, 20, -5, 0, 0, -1, 100, 2, 2, 1 + 4 * 2, &t_));
  Add(generate_->OutputStoredPointBC(3, 1, 0, &t_));
  Add(generate_->Evaluate(3, 1, &t_));
  Add(defaults_->DefaultExecuteEnd(&t_));
  Add(defaults_->DefaultEndProgram(&t_));
  for (BSTR text : texts_) lib_.SysFreeString(text);
  texts_.clear();

  const std::u16string expected =
      u"_%BORE G71 \r\n"
      u"N1000 D00 Q78 P01 9\r\n"
      u"* ORVANT ProgName = C:\\Jobs\\Bore.prg\r\n"
      u"$$HDR_BORE.H\r\n"
      u"$0  BEGIN PGM HDR_BORE MM\r\n"
      u"$1  FN 16: F-PRINT TNC:\\ORVANT\\BORE.A  / TNC:\\ORVANT\\RESULTS.A\r\n"
      u"$2  END PGM HDR_BORE MM\r\n"
      u"$~\r\n"
      u"$$BORE.A\r\n"
      u"$\"14 %4.0f %04d %02.2d %02.2d %02.2d %02.2d %02.2d\",Q78,YEAR4,MONTH,DAY,HOUR,MIN,SEC;\r\n"
      u"$\"1  %4.0f M C:/Jobs/Bore.prg\",Q78;\r\n"
      u"$\"7  %4.0f %8.4f %8.4f %8.4f\",Q78,Q50,Q51,Q52;\r\n"
      u"$\"11  %4.0f PRB1 TIP1 %8.4f\",Q78,Q74;\r\n"
      u"$M_CLOSE;\r\n"
      u"$~\r\n"
      u"%TNC:\\ORVANT\\HELPERS\\GETTABLE.H \r\n"
      u"D00 Q80 P01 0\r\n"
      u"%TNC:\\ORVANT\\HELPERS\\PUTSYNC.H \r\n"
      u"D00 Q79 P01 1\r\n"
      u"%TNC:\\ORVANT\\HELPERS\\CALCOFFS.H \r\n"
      u"%TNC:\\ORVANT\\HDR_BORE.H \r\n"
      u"*Bore 1 \r\n"
      u"G01 X10.000 Y20.000 Z5.000 F500\r\n"
      u"D00 Q70 P01 10.000 \r\n"
      u"D00 Q71 P01 20.000 \r\n"
      u"D00 Q72 P01 -5.000 \r\n"
      u"%TNC:\\ORVANT\\HELPERS\\MEAS1Z.H \r\n"
      u"DECLARE STRING QS2=\"3\"\r\n"
      u"DECLARE STRING QS3=\"1\"\r\n"
      u"D00 Q75 P01 0 \r\n"
      u"%TNC:\\ORVANT\\HELPERS\\REPORTPT.H \r\n"
      u"DECLARE STRING QS2=\"3\"\r\n"
      u"DECLARE STRING QS3=\"1\"\r\n"
      u"%TNC:\\ORVANT\\HELPERS\\EVALUATE.H \r\n"
      u"%TNC:\\ORVANT\\HELPERS\\EXEND.H ; Execute End \r\n"
      u"; Default End Program \r\n"
      u"N6590 D09 P01 0 P02 0 P03 99; jump label 99 \r\n"
      u"N6600 G98 L90; probe not found\r\n"
      u"N6610  %TNC:\\ORVANT\\HELPERS\\EXERR.H \r\n"
      u"N6700 G98 L99 \r\n"
      u"N99999999  %BORE  G71\r\n";  // NO_M2 in the options file: no M02 line
  EXPECT_EQ(program_, expected);
  generate_->Release();
}

TEST_F(HeidenhainHost, ToolCorrectionThroughTheHostsTransferObject) {
  TableTransfer transfer;
  transfer.control = home_.dir() / "control";
  fs::create_directories(transfer.control);
  std::ofstream(transfer.control / "TOOL.T", std::ios::binary)
      << "BEGIN TOOL.T MM\r\nT    NAME                L           R           DOC\r\n"
         "5    PROBE               +120.5      +3          DOC\r\n[END]\r\n";
  std::ofstream(transfer.control / "TAB1.TAB", std::ios::binary)
      << "1 3 0 0 0 0 0 0 0 0 0 0\r\n";

  IController* controller = nullptr;
  ASSERT_EQ(defaults_->QueryInterface(&IID_IControllerId, reinterpret_cast<void**>(&controller)), S_OK);
  ASSERT_EQ(controller->SetChannel(reinterpret_cast<LONG*>(&transfer)), S_OK);
  IInteractive* interactive = nullptr;
  ASSERT_EQ(defaults_->QueryInterface(&IID_IInteractiveId, reinterpret_cast<void**>(&interactive)), S_OK);
  BSTR number = lib_.SysAllocString(u"5"), prog = lib_.SysAllocString(u"P"), file = lib_.SysAllocString(u"F");
  EXPECT_EQ(interactive->UpdateToolOffset(number, prog, file, 0.2, 0.5), S_OK);
  lib_.SysFreeString(number);
  lib_.SysFreeString(prog);
  lib_.SysFreeString(file);

  // The library's local files are those of the current directory.
  EXPECT_EQ(transfer.calls, (std::vector<std::string>{"fetch tools TOOLS.TXT", "send tools UPDTOOL.TXT",
                                                      "fetch exchange TAB1.TAB", "send exchange TAB1.TAB"}));
  EXPECT_EQ(transfer.sent,
            (std::vector<std::string>{
                "TOOL.T:BEGIN TOOL.T MM\r\nT    NAME                L           R           DOC\r\n0\r\n"
                "5    PROBE               +120.0000   +2.9000     DOC\r\n[END]\r\n",
                "TAB1.TAB:1       2       0 0 0 0 0 0 0 0 0 0\r\n"}));  // every value kept
  EXPECT_EQ(transfer.unexpected, 0);
  interactive->Release();
  controller->Release();
}

}  // namespace
}  // namespace host
