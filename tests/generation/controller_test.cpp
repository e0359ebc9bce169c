// CController construction, attach (axes map, channel, serial device, macro
// family), the accessor operations and the channel forwarders.
#include "generation/controller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "controller_fixture.h"
#include "interactive/interactive_file.h"
#include "interactive/interactive_serial.h"
#include "interactive/interactive_memory.h"
#include "tests/support/portable.h"

namespace kolvane::generation::testing {
namespace {

using machines::AddressOf;

TEST_F(ControllerTest, NewControllerHasTheInitialState) {
  LONG mask = 0, axes = 0, status = 1, live = 1;
  ULONG running = 1;
  EXPECT_EQ(controller.get_MacroTypes(&mask), S_OK);
  EXPECT_EQ(mask, 78);
  EXPECT_EQ(controller.get_ProbingAxes(&axes), S_OK);
  EXPECT_EQ(axes, 5);
  EXPECT_EQ(controller.get_InteractiveUpdateStatus(&status), S_OK);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(controller.get_LiveUpdate(&live), S_OK);
  EXPECT_EQ(live, 0);
  EXPECT_EQ(controller.get_RunningInterfac(&running), S_OK);
  EXPECT_EQ(running, 0u);
  EXPECT_EQ(controller.FamilyName(), u"Fanuc");
  EXPECT_EQ(controller.SettledMacroFamily(), 4);
  EXPECT_EQ(controller.Record(), nullptr);
  EXPECT_EQ(controller.Channel(), nullptr);
  EXPECT_EQ(controller.NextLabel(), 1);
  EXPECT_EQ(controller.IncludesUtilMacros(), 1);
  for (size_t axis = 0; axis < kAxisCount; ++axis) EXPECT_EQ(controller.AxesMap()[axis], 0);
}

enum class Channel { kTest, kSerial, kFile };

TEST_F(ControllerTest, AttachInstallsTheChannelOfTheConnection) {
  struct Case {
    int32_t interfaceType;
    std::u16string connection;
    Channel channel;
    std::u16string serialDevice;
  };
  const Case cases[] = {
      {8, u"", Channel::kTest, u""},
      {8, u"COM3,19200,N,8,1", Channel::kTest, u""},
      {1, u"COM3,19200,N,8,1", Channel::kSerial, u"COM3:"},
      {1, u"COM2:9600", Channel::kSerial, u"COM2:"},
      {1, u":9600", Channel::kSerial, u"COM1:"},   // separator at position 0
      {1, u"", Channel::kSerial, u"COM1:"},
      {4, u"COM4", Channel::kSerial, u"COM4:"},    // no separator: the whole text
      {1, u"#f:C:\\X", Channel::kFile, u""},
      {8, u"#f:/tmp/exchange", Channel::kFile, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.connection.begin(), c.connection.end()));
    machines::MachineDefinition r;
    r.InterfaceType = c.interfaceType;
    r.ConnectionText = c.connection;
    CController fresh;
    ASSERT_EQ(fresh.SetMachineDef(AddressOf(&r)), S_OK);
    interactive::CInteractive* channel = fresh.Channel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->record(), &r);
    EXPECT_EQ(channel->owner(), &fresh);
    switch (c.channel) {
      case Channel::kTest: EXPECT_NE(dynamic_cast<interactive::CInteractiveTest*>(channel), nullptr); break;
      case Channel::kSerial: EXPECT_NE(dynamic_cast<interactive::CInteractiveSerial*>(channel), nullptr); break;
      case Channel::kFile: EXPECT_NE(dynamic_cast<interactive::CInteractiveFile*>(channel), nullptr); break;
    }
    EXPECT_EQ(fresh.SerialDevice(), c.serialDevice);
  }
}

TEST_F(ControllerTest, ReattachKeepsTheChannelUnlessTheConnectionIsAFileExchange) {
  Attach();
  interactive::CInteractive* first = controller.Channel();
  ASSERT_NE(dynamic_cast<interactive::CInteractiveTest*>(first), nullptr);

  machines::MachineDefinition serial;
  serial.InterfaceType = 1;
  serial.ConnectionText = u"COM2,9600";
  ASSERT_EQ(controller.SetMachineDef(AddressOf(&serial)), S_OK);
  EXPECT_EQ(controller.Channel(), first);  // an existing channel stays
  EXPECT_EQ(controller.Record(), &serial);
  EXPECT_EQ(controller.SerialDevice(), u"");  // cleared, and no serial channel made

  serial.ConnectionText = u"#f:/tmp/x";
  ASSERT_EQ(controller.SetMachineDef(AddressOf(&serial)), S_OK);
  EXPECT_NE(dynamic_cast<interactive::CInteractiveFile*>(controller.Channel()), nullptr);
}

TEST_F(ControllerTest, AttachReconcilesTheMacroFamilyAndBuildsTheAxesMap) {
  record.MacroType = 16;
  record.AxesMapString = u"";
  Attach();
  EXPECT_EQ(record.MacroType, 2);
  EXPECT_EQ(controller.SettledMacroFamily(), 2);
  EXPECT_EQ(record.AxesMapString, u"XYZABC");
  const int16_t expected[kAxisCount] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
  for (size_t axis = 0; axis < kAxisCount; ++axis) EXPECT_EQ(controller.AxesMap()[axis], expected[axis]);

  machines::MachineDefinition supported;
  supported.MacroType = 64;
  ASSERT_EQ(controller.SetMachineDef(AddressOf(&supported)), S_OK);
  EXPECT_EQ(controller.SettledMacroFamily(), 64);
  EXPECT_EQ(supported.MacroType, 64);

  EXPECT_EQ(controller.SetMachineDef(nullptr), E_POINTER);
  EXPECT_EQ(controller.Record(), &supported);
}

TEST_F(ControllerTest, MacroTypePutAndProbingAxes) {
  EXPECT_EQ(controller.put_MacroType(0), E_FAIL);
  EXPECT_EQ(controller.SettledMacroFamily(), 4);
  const std::pair<LONG, LONG> cases[] = {{4, 5}, {2, 6}, {8, 2}, {64, 1}, {16, 1}, {1, 1}};
  for (auto [family, axes] : cases) {
    EXPECT_EQ(controller.put_MacroType(family), S_OK);  // not checked against the mask
    LONG value = 0;
    EXPECT_EQ(controller.get_ProbingAxes(&value), S_OK);
    EXPECT_EQ(value, axes) << family;
  }
}

// A dialect: supports no family at all, so MacroType(0) is accepted and attach
// leaves the record's family alone; installs its own channel before the base attach.
class NoFamilyDialect : public CController {
 public:
  NoFamilyDialect() {
    SetFamilyName(u"Plain");
    SetMacroFamilies(0);
    SetLiveUpdateDefault(1);
  }
  HRESULT SetMachineDef(LONG* newVal) override {
    InstallChannel(std::make_unique<interactive::CInteractiveTest>(machines::RecordFrom(newVal), this));
    installed = Channel();
    return CController::SetMachineDef(newVal);
  }
  interactive::CInteractive* installed = nullptr;
};

TEST_F(ControllerTest, DialectSetsItsFamilyAndKeepsTheChannelItInstalled) {
  NoFamilyDialect dialect;
  record.InterfaceType = 1;
  record.MacroType = 16;
  ASSERT_EQ(dialect.SetMachineDef(AddressOf(&record)), S_OK);
  EXPECT_EQ(dialect.Channel(), dialect.installed);
  EXPECT_EQ(record.MacroType, 16);
  EXPECT_EQ(dialect.SettledMacroFamily(), 4);
  EXPECT_EQ(dialect.put_MacroType(0), S_OK);
  EXPECT_EQ(dialect.FamilyName(), u"Plain");
  LONG live = 0;
  EXPECT_EQ(dialect.get_LiveUpdate(&live), S_OK);
  EXPECT_EQ(live, 1);
}

// A channel made on one attach stays through later attaches, and reads the record
// of the latest: the host may free a record once it has attached another.
TEST_F(ControllerTest, TheChannelFollowsEveryAttachedRecord) {
  test_support::TempDir dir("kolvane-generation-");
  auto first = std::make_unique<machines::MachineDefinition>();
  first->InterfaceType = 1;
  first->WearDiameter = 2600;
  ASSERT_EQ(controller.SetMachineDef(AddressOf(first.get())), S_OK);
  interactive::CInteractive* channel = controller.Channel();
  ASSERT_NE(dynamic_cast<interactive::CInteractiveSerial*>(channel), nullptr);

  machines::MachineDefinition second;
  second.InterfaceType = 1;
  second.WearDiameter = 3600;
  ASSERT_EQ(controller.SetMachineDef(AddressOf(&second)), S_OK);
  first.reset();  // the host frees the record it replaced
  EXPECT_EQ(controller.Channel(), channel);
  EXPECT_EQ(channel->record(), &second);
  const auto file = dir.path() / "TO.NC";
  ASSERT_EQ(controller.UpdateToolOffset(u"5", u"1000", file.u16string(), 0.02, 0), S_OK);
  std::ifstream in(file, std::ios::binary);
  const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(program, "O1000\r\n#3605 = #3605 +   0.0100\r\nM30\r\n");

  // A channel that a dialect installs before the base attach follows as well.
  NoFamilyDialect dialect;
  machines::MachineDefinition third;
  ASSERT_EQ(dialect.SetMachineDef(AddressOf(&third)), S_OK);
  EXPECT_EQ(dialect.Channel()->record(), &third);
}

// A dialect that attaches "own only": the record step, a channel of its own
// choosing, the macro-family step; the base choice of channel never runs.
class OwnOnlyDialect : public CController {
 public:
  OwnOnlyDialect() { SetMacroFamilies(64); }
  HRESULT SetMachineDef(LONG* newVal) override {
    if (HRESULT hr = AttachRecord(machines::RecordFrom(newVal)); hr != S_OK) return hr;
    if (IsFileExchange(Record()->ConnectionText)) {
      InstallChannel(std::make_unique<interactive::CInteractiveSerial>(Record(), this));
    } else if (Channel() == nullptr) {
      InstallChannel(std::make_unique<interactive::CInteractiveTest>(Record(), this));
      NameSerialDevice();
    }
    SettleMacroFamily();
    return S_OK;
  }
};

using OwnOnlyTest = ControllerFixture<OwnOnlyDialect>;

TEST_F(OwnOnlyTest, AttachStepsRunWithoutTheBaseChannelChoice) {
  record.InterfaceType = 1;
  record.ConnectionText = u"COM2,9600";
  record.AxesMapString = u"";
  record.MacroType = 4;
  Attach();
  EXPECT_NE(dynamic_cast<interactive::CInteractiveTest*>(controller.Channel()), nullptr);
  EXPECT_EQ(controller.SerialDevice(), u"COM2:");
  EXPECT_EQ(record.AxesMapString, u"XYZABC");
  EXPECT_EQ(controller.AxisPosition(machines::kAxisC), 6);
  EXPECT_EQ(record.MacroType, 64);
  EXPECT_EQ(controller.SettledMacroFamily(), 64);

  machines::MachineDefinition exchange;
  exchange.ConnectionText = u"#f:/tmp/x";
  ASSERT_EQ(controller.SetMachineDef(AddressOf(&exchange)), S_OK);
  EXPECT_NE(dynamic_cast<interactive::CInteractiveSerial*>(controller.Channel()), nullptr);  // not the file channel
  EXPECT_EQ(controller.SerialDevice(), u"");  // the record step clears it
  EXPECT_EQ(controller.Channel()->record(), &exchange);

  EXPECT_EQ(controller.SetMachineDef(nullptr), E_POINTER);  // the record step refuses; nothing changes
  EXPECT_EQ(controller.Record(), &exchange);
}

TEST_F(ControllerTest, Accessors) {
  EXPECT_EQ(controller.SetChannel(nullptr), E_POINTER);
  LONG host = 0;
  EXPECT_EQ(controller.SetChannel(&host), S_OK);
  EXPECT_EQ(controller.HostChannel(), &host);

  EXPECT_EQ(controller.put_RunningInterfac(0xFFFFFFFFu), S_OK);
  ULONG running = 0;
  EXPECT_EQ(controller.get_RunningInterfac(&running), S_OK);
  EXPECT_EQ(running, 0xFFFFFFFFu);

  EXPECT_EQ(controller.IncludeUtilMacros(0), S_OK);
  EXPECT_EQ(controller.IncludesUtilMacros(), 0);

  EXPECT_EQ(controller.NextRequestIndex(), 0);
  EXPECT_EQ(controller.NextRequestIndex(), 1);
  EXPECT_EQ(controller.ClearIndex(), S_OK);
  EXPECT_EQ(controller.NextRequestIndex(), 0);

  EXPECT_EQ(controller.put_LiveUpdate(3), S_OK);
  EXPECT_EQ(controller.LiveUpdate(), 3);

  for (auto* op : {+[](CController& c) { return c.get_MacroTypes(nullptr); },
                   +[](CController& c) { return c.get_ProbingAxes(nullptr); },
                   +[](CController& c) { return c.get_RunningInterfac(nullptr); },
                   +[](CController& c) { return c.get_InteractiveUpdateStatus(nullptr); },
                   +[](CController& c) { return c.get_LiveUpdate(nullptr); },
                   +[](CController& c) { return c.GetAxesMap(9, nullptr); }})
    EXPECT_EQ(op(controller), E_POINTER);
}

TEST_F(ControllerTest, GetAxesMapRebuildsFromTheRecord) {
  Attach();
  SHORT axes[kAxisCount];
  std::fill(std::begin(axes), std::end(axes), SHORT{-7});
  EXPECT_EQ(controller.GetAxesMap(6, axes), S_FALSE);
  for (SHORT a : axes) EXPECT_EQ(a, -7);  // untouched

  record.AxesMapString = u"CBA";
  EXPECT_EQ(controller.GetAxesMap(9, axes), S_OK);
  const SHORT expected[kAxisCount] = {0, 0, 0, 0, 0, 0, 3, 2, 1};
  for (size_t axis = 0; axis < kAxisCount; ++axis) EXPECT_EQ(axes[axis], expected[axis]);
  EXPECT_EQ(controller.AxesMap()[8], 1);
}

TEST_F(ControllerTest, GetAxesMapWithoutRecord) {
  SHORT axes[kAxisCount] = {};
  EXPECT_EQ(controller.GetAxesMap(9, axes), E_POINTER);
}

TEST_F(ControllerTest, ChannelFailureSetsTheStatusUntilTheHostWritesIt) {
  Attach();  // test channel: variables 0 to 9
  double value = -1;
  EXPECT_EQ(controller.WriteCncVar(3, 2.5), S_OK);
  EXPECT_EQ(controller.ReadCncVar(3, &value), S_OK);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(controller.InteractiveUpdateStatus(), 0);

  EXPECT_EQ(controller.WriteCncVar(10, 1.0), E_FAIL);
  EXPECT_EQ(controller.InteractiveUpdateStatus(), -63);
  EXPECT_EQ(controller.WriteCncVar(1, 1.0), S_OK);
  EXPECT_EQ(controller.InteractiveUpdateStatus(), -63);  // a success does not clear it
  EXPECT_EQ(controller.put_InteractiveUpdateStatus(0), S_OK);
  EXPECT_EQ(controller.ReadCncVar(-1, &value), E_FAIL);
  LONG status = 0;
  EXPECT_EQ(controller.get_InteractiveUpdateStatus(&status), S_OK);
  EXPECT_EQ(status, -63);
}

TEST_F(ControllerTest, ForwardersWithoutChannelFail) {
  double value = 0;
  const HRESULT results[] = {
      controller.UpdateWorkOffset(u"G54", u"P", u"f", 0, 0, 0, 1, 2, 3),
      controller.UpdateToolOffset(u"1", u"P", u"f", 0.1, 0.2),
      controller.WriteCncVar(1, 1.0),
      controller.ReadCncVar(1, &value),
  };
  for (HRESULT hr : results) EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(controller.InteractiveUpdateStatus(), -63);
}

}  // namespace
}  // namespace kolvane::generation::testing
