// The channels that COkuma, CMazak and CMazakIntegrex attach: a "#f:" connection
// gives their correction-program channel (not the file channel the base would
// choose), journal files (InterfaceType 16) their file variant, anything else the
// program channel with the serial device; and, through the controller, the file
// variants' variable numbers and reply bounds on the test clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialects/mazak.h"
#include "dialects/mazak_integrex.h"
#include "dialects/okuma.h"
#include "interactive/correction_program_channels.h"
#include "interactive/interactive_file_mazak.h"
#include "interactive/interactive_file_okuma.h"
#include "platform/clock.h"
#include "tests/support/portable.h"

namespace kolvane::dialects {
namespace {

namespace fs = std::filesystem;
using generation::CController;
using interactive::CInteractive;
using machines::AddressOf;

enum class Kind { kProgram, kFile, kOther };

struct Family {
  const char* name;
  std::function<std::unique_ptr<CController>(const fs::path&)> make;
  std::function<Kind(CInteractive*)> kind;
  int replyPolls;
};

template <class Program, class File>
Kind KindOf(CInteractive* channel) {
  // The file variants do not derive from the program channels, nor these from
  // each other, so one exact test each suffices.
  if (channel != nullptr && typeid(*channel) == typeid(Program)) return Kind::kProgram;
  if (channel != nullptr && typeid(*channel) == typeid(File)) return Kind::kFile;
  return Kind::kOther;
}

const Family kFamilies[] = {
    {"Okuma", [](const fs::path&) { return std::make_unique<COkuma>(); },
     KindOf<interactive::CInteractiveOkuma, interactive::CInteractiveFileOkuma>, 100},
    {"Mazak", [](const fs::path&) { return std::make_unique<CMazak>(); },
     KindOf<interactive::CInteractiveMazak, interactive::CInteractiveFileMazak>, 300},
    {"Mazak Integrex", [](const fs::path& d) { return std::make_unique<CMazakIntegrex>(d); },
     KindOf<interactive::CInteractiveMazakIntegrex, interactive::CInteractiveFileMazakIntegrex>, 300},
};

TEST(OkumaMazakChannels, AttachChoosesTheChannel) {
  struct Case {
    const char* what;
    int32_t interfaceType;
    std::u16string connection;
    Kind kind;
    std::u16string serialDevice;
  } cases[] = {
      {"serial line", 1, u"COM2,9600,N,8,1", Kind::kProgram, u"COM2:"},
      {"test machine: still the program channel", 8, u"", Kind::kProgram, u"COM1:"},
      {"journal files", 16, u"/tmp/cnc", Kind::kFile, u""},
      {"exchange directory gives the program channel", 1, u"#f:/tmp/cnc", Kind::kProgram, u""},
      {"exchange directory wins over journal files", 16, u"#f:/tmp/cnc", Kind::kProgram, u""},
  };
  for (const Family& family : kFamilies) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(family.name) + ": " + c.what);
      test_support::TempDir dir("kolvane-channels-");
      machines::MachineDefinition record;
      record.InterfaceType = c.interfaceType;
      record.ConnectionText = c.connection;
      auto controller = family.make(dir.path());
      ASSERT_EQ(controller->SetMachineDef(AddressOf(&record)), S_OK);
      EXPECT_EQ(family.kind(controller->Channel()), c.kind);
      EXPECT_EQ(controller->SerialDevice(), c.serialDevice);
      ASSERT_NE(controller->Channel(), nullptr);
      EXPECT_EQ(controller->Channel()->record(), &record);
    }
  }
}

// A second attach keeps the channel unless its connection is "#f:", which
// replaces any channel by the program channel; the channel follows the record.
TEST(OkumaMazakChannels, SecondAttachKeepsOrReplacesTheChannel) {
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.name);
    test_support::TempDir dir("kolvane-channels-");
    auto controller = family.make(dir.path());
    machines::MachineDefinition files, serial, exchange;
    files.InterfaceType = 16;
    files.ConnectionText = dir.path().u16string();
    serial.InterfaceType = 1;
    exchange.InterfaceType = 16;
    exchange.ConnectionText = u"#f:" + dir.path().u16string();

    ASSERT_EQ(controller->SetMachineDef(AddressOf(&files)), S_OK);
    CInteractive* first = controller->Channel();
    EXPECT_EQ(family.kind(first), Kind::kFile);
    ASSERT_EQ(controller->SetMachineDef(AddressOf(&serial)), S_OK);
    EXPECT_EQ(controller->Channel(), first);  // kept
    EXPECT_EQ(controller->Channel()->record(), &serial);
    EXPECT_EQ(controller->SerialDevice(), u"");  // set only with a new serial channel
    ASSERT_EQ(controller->SetMachineDef(AddressOf(&exchange)), S_OK);
    EXPECT_EQ(family.kind(controller->Channel()), Kind::kProgram);
    EXPECT_EQ(controller->Channel()->record(), &exchange);
  }
}

// The agent of the tests: whenever the library waits, it answers every published
// read request of the exchange directory with value, until `after` waits have
// passed (never, when after is negative).
class AnsweringClock : public platform::ManualClock {
 public:
  AnsweringClock(fs::path exchange, int after, std::string value)
      : exchange_(std::move(exchange)), after_(after), value_(std::move(value)) {}
  void SleepFor(platform::Milliseconds duration) override {
    ManualClock::SleepFor(duration);
    if (after_ < 0 || ++waits_ < after_) return;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(exchange_, ec)) {
      if (entry.path().extension() != ".req") continue;
      std::ifstream in(entry.path());
      std::string type, id, journal, variable, reply;
      in >> type >> id >> journal >> variable >> reply;
      lastVariable = variable;
      if (type == "4") std::ofstream(exchange_ / reply) << value_ << "\r\n";
    }
  }
  std::string lastVariable;

 private:
  fs::path exchange_;
  int after_;
  int waits_ = 0;
  std::string value_;
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Through the controller: the file variant sends VariablesBase + index, waits its
// own number of polls (10 s Okuma, 30 s Mazak) and a failure leaves -63.
TEST(OkumaMazakChannels, FileVariantsThroughTheController) {
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.name);
    test_support::TempDir dir("kolvane-channels-");
    machines::MachineDefinition record;
    record.MachineName = u"M1";
    record.MachineID = 7;
    record.InterfaceType = 16;
    record.VariablesBase = 500;
    record.ConnectionText = dir.path().u16string();
    auto controller = family.make(dir.path());
    ASSERT_EQ(controller->SetMachineDef(AddressOf(&record)), S_OK);
    const fs::path req = dir.path() / "req";

    ASSERT_EQ(controller->WriteCncVar(5, 2.5), S_OK);
    bool found = false;
    for (const auto& entry : fs::directory_iterator(req)) {
      found = true;
      EXPECT_EQ(ReadWhole(entry.path()), "3 7 1 505 2.500000\r\n");
      fs::remove(entry.path());
    }
    EXPECT_TRUE(found);

    {  // answered on the last poll
      AnsweringClock clock(req, family.replyPolls, "6.25");
      platform::ScopedClock scoped(clock);
      double value = 0;
      ASSERT_EQ(controller->ReadCncVar(3, &value), S_OK);
      EXPECT_EQ(value, 6.25);
      EXPECT_EQ(clock.lastVariable, "503");
    }
    LONG status = 1;
    ASSERT_EQ(controller->get_InteractiveUpdateStatus(&status), S_OK);
    EXPECT_EQ(status, 0);
    {  // never answered: the whole bound waited, then E_FAIL and -63
      AnsweringClock clock(req, -1, "");
      platform::ScopedClock scoped(clock);
      double value = 1.5;
      EXPECT_EQ(controller->ReadCncVar(3, &value), E_FAIL);
      EXPECT_EQ(value, 1.5);
      EXPECT_EQ(clock.total_slept(), platform::Milliseconds(100) * family.replyPolls);
    }
    ASSERT_EQ(controller->get_InteractiveUpdateStatus(&status), S_OK);
    EXPECT_EQ(status, -63);
  }
}

// The program channel writes the FANUC-style correction program and refuses
// variables, through the controller (which records -63 for the refusal).
TEST(OkumaMazakChannels, ProgramChannelThroughTheController) {
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.name);
    test_support::TempDir dir("kolvane-channels-");
    machines::MachineDefinition record;
    record.InterfaceType = 1;
    record.WearDiameter = 2600;
    record.WearLength = 2000;
    auto controller = family.make(dir.path());
    ASSERT_EQ(controller->SetMachineDef(AddressOf(&record)), S_OK);
    const fs::path file = dir.path() / "TO.NC";
    ASSERT_EQ(controller->UpdateToolOffset(u"5", u"1000", file.u16string(), 0.02, -0.01), S_OK);
    EXPECT_EQ(ReadWhole(file), "O1000\r\n#2605 = #2605 +   0.0100\r\n#2005 = #2005 +  -0.0100\r\nM30\r\n");
    EXPECT_EQ(controller->WriteCncVar(1, 2.0), E_FAIL);
    LONG status = 0;
    ASSERT_EQ(controller->get_InteractiveUpdateStatus(&status), S_OK);
    EXPECT_EQ(status, -63);
  }
}

}  // namespace
}  // namespace kolvane::dialects
