// The two Siemens 840D classes that own a channel: what their constructors set,
// the macro family each settles on, the attach (a null record first, then the file
// channel that stays bound to the attached record), and the requests that channel
// writes into a real exchange directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "dialects/siemens_enet.h"
#include "dialects/siemens_file.h"
#include "interactive/interactive_file.h"
#include "platform/clock.h"
#include "siemens_fixture.h"
#include "tests/support/portable.h"

namespace kolvane::dialects::testing {
namespace {

namespace fs = std::filesystem;
using machines::AddressOf;
using machines::MachineDefinition;

// Every file of a directory with its contents.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files[entry.path().filename().string()] = text.str();
  }
  return files;
}

// A clock that, on its n-th sleep, answers the published read request of dir with
// reply, as the agent on the machine side would.
class AgentClock : public platform::ManualClock {
 public:
  AgentClock(fs::path dir, int n, std::string reply) : dir_(std::move(dir)), n_(n), reply_(std::move(reply)) {}
  void SleepFor(platform::Milliseconds duration) override {
    ManualClock::SleepFor(duration);
    if (++sleeps_ != n_) return;
    for (const auto& [name, record] : Files(dir_)) {
      if (name.size() < 4 || name.substr(name.size() - 4) != ".req" || record.rfind("4 ", 0) != 0) continue;
      std::string reply = record.substr(record.rfind(' ') + 1);
      reply = reply.substr(0, reply.find_first_of("\r\n"));
      std::ofstream(dir_ / reply, std::ios::binary) << reply_;
    }
  }

 private:
  fs::path dir_;
  int n_, sleeps_ = 0;
  std::string reply_;
};

template <class T>
class SiemensChannel : public ::testing::Test {
 protected:
  SiemensChannel() : dir_(test_support::MakeTempDirectory("kolvane-siemens-")) {
    record_.MachineName = u"M840";
    record_.MachineID = 5;
    record_.InterfaceType = 2;
    record_.ConnectionText = dir_.u16string();
  }
  ~SiemensChannel() override { fs::remove_all(dir_); }

  fs::path dir_;
  MachineDefinition record_;
  T controller_;
};

using ChannelOwners = ::testing::Types<CSiemensEnet, CSiemensFile>;
TYPED_TEST_SUITE(SiemensChannel, ChannelOwners);

TYPED_TEST(SiemensChannel, NullRecordCreatesNothing) {
  EXPECT_EQ(this->controller_.SetMachineDef(nullptr), E_POINTER);
  EXPECT_EQ(this->controller_.Channel(), nullptr);
  EXPECT_EQ(this->controller_.Record(), nullptr);
  EXPECT_EQ(this->controller_.WriteCncVar(100, 1.0), E_FAIL);  // no channel
}

TYPED_TEST(SiemensChannel, AttachInstallsTheFileChannelWhateverTheInterface) {
  for (int32_t interfaceType : {2, 8, 1, 16}) {
    SCOPED_TRACE(interfaceType);
    TypeParam controller;
    this->record_.InterfaceType = interfaceType;
    ASSERT_EQ(controller.SetMachineDef(AddressOf(&this->record_)), S_OK);
    EXPECT_NE(dynamic_cast<interactive::CInteractiveFile*>(controller.Channel()), nullptr);
    EXPECT_EQ(controller.SerialDevice(), u"");
  }
}

TYPED_TEST(SiemensChannel, RequestsGoToTheExchangeDirectoryOfTheAttachedRecord) {
  ASSERT_EQ(this->controller_.SetMachineDef(AddressOf(&this->record_)), S_OK);
  EXPECT_EQ(this->controller_.WriteCncVar(100, 2.5), S_OK);
  EXPECT_EQ(this->controller_.UpdateWorkOffset(u"G55", u"WO1", u"WO.MPF", 0, 0, 0, -0.1, 0, 0.25), S_OK);
  auto files = Files(this->dir_ / "req");
  ASSERT_EQ(files.size(), 2u);
  std::map<char, std::string> records;  // by kind letter, after the request index
  for (const auto& [name, text] : files) records[name[1]] = text;
  EXPECT_EQ(records['W'], "3 5 1 100 2.500000\r\n");
  EXPECT_EQ(records['O'], "1 5 1 G55 WO1 WO.MPF # # #    -0.100000 #     0.250000 0\r\n");

  // A read waits for the agent's reply file.
  AgentClock clock(this->dir_ / "req", 3, "12.5\r\n");
  platform::ScopedClock scoped(clock);
  double value = 0;
  ASSERT_EQ(this->controller_.ReadCncVar(7, &value), S_OK);
  EXPECT_EQ(value, 12.5);

  // Attached to another record, the same channel writes where that record says.
  const fs::path other = this->dir_ / "other";
  fs::create_directories(other);
  MachineDefinition second = this->record_;
  second.ConnectionText = other.u16string();
  interactive::CInteractive* channel = this->controller_.Channel();
  ASSERT_EQ(this->controller_.SetMachineDef(AddressOf(&second)), S_OK);
  EXPECT_EQ(this->controller_.Channel(), channel);
  EXPECT_EQ(this->controller_.WriteCncVar(1, -1.0), S_OK);
  EXPECT_EQ(Files(other / "req").size(), 1u);
  EXPECT_EQ(Files(this->dir_ / "req").size(), 4u);  // the read request and its reply stayed
}

TYPED_TEST(SiemensChannel, FileExchangeConnectionStillGivesTheFileChannel) {
  this->record_.ConnectionText = u"#f:" + this->dir_.u16string();
  ASSERT_EQ(this->controller_.SetMachineDef(AddressOf(&this->record_)), S_OK);
  EXPECT_NE(dynamic_cast<interactive::CInteractiveFile*>(this->controller_.Channel()), nullptr);
  EXPECT_EQ(this->controller_.WriteCncVar(100, 2.5), S_OK);
  EXPECT_EQ(Files(this->dir_ / "req").size(), 1u);
}

TEST(SiemensClasses, ConstructorsAndFamilies) {
  struct Case {
    const char* name;
    std::unique_ptr<CSiemens> controller;
    LONG families, liveUpdate;
    int32_t familyAfterAttach;  // of a record with MacroType 4
  };
  Case cases[] = {
      {"CSiemens", std::make_unique<CSiemens>(), 100, 0, 4},
      {"CSiemensEnet", std::make_unique<CSiemensEnet>(), 64, 1, 64},
      {"CSiemensFile", std::make_unique<CSiemensFile>(), 100, 1, 4},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.controller->FamilyName(), u"Siemens");
    LONG value = -1;
    ASSERT_EQ(c.controller->get_MacroTypes(&value), S_OK);
    EXPECT_EQ(value, c.families);
    ASSERT_EQ(c.controller->get_LiveUpdate(&value), S_OK);
    EXPECT_EQ(value, c.liveUpdate);
    MachineDefinition record;
    record.MacroType = 4;
    ASSERT_EQ(c.controller->SetMachineDef(AddressOf(&record)), S_OK);
    EXPECT_EQ(c.controller->SettledMacroFamily(), c.familyAfterAttach);
    EXPECT_EQ(record.MacroType, c.familyAfterAttach);
  }
}

// CSiemens itself attaches as the base does: a test channel for the test interface.
TEST(SiemensClasses, TheCommonBaseAttachesAsTheBase) {
  MachineDefinition record;
  record.InterfaceType = 8;
  CSiemens siemens;
  ASSERT_EQ(siemens.SetMachineDef(AddressOf(&record)), S_OK);
  EXPECT_NE(siemens.Channel(), nullptr);
  EXPECT_EQ(dynamic_cast<interactive::CInteractiveFile*>(siemens.Channel()), nullptr);
  EXPECT_EQ(siemens.SetMachineDef(nullptr), E_POINTER);
}

}  // namespace
}  // namespace kolvane::dialects::testing
