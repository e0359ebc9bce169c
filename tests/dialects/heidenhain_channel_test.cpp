// CHeidenhain and its channels: which channel an attach installs, the host's
// TableTransfer object handed on by SetChannel (before or after the channel
// exists), the slots of that binary interface, and a channel that follows the
// record of a later attach.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialects/heidenhain.h"
#include "dialects/heidenhain_program_state.h"
#include "interactive/interactive_file.h"
#include "interactive/interactive_heidenhain.h"
#include "interactive/table_transfer.h"
#include "machines/machine_definition.h"
#include "platform/bstr.h"
#include "tests/interactive/heidenhain_control.h"
#include "tests/support/portable.h"

namespace kolvane::dialects {
namespace {

namespace fs = std::filesystem;
using interactive::CInteractiveFile;
using interactive::CInteractiveHeidenhain;
using interactive::TableTransfer;
using interactive::testing::HeidenhainControl;
using machines::AddressOf;
using machines::MachineDefinition;

// The host's transfer object as the host lays it out: fourteen slots the channel
// never calls, then the six operations, here served by a control directory.
class HostTransfer : public TableTransfer {
 public:
  explicit HostTransfer(HeidenhainControl& control) : control_(control) {}
  // Calls to the slots the channel must leave alone are counted, not failed on the spot, so a test
  // can compare the total with 0 at its end.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    ++unexpected;
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  // No references are really counted: the fixture's unique_ptr owns this object, and a Release
  // from the channel would raise the counter without freeing anything.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++unexpected, 1; }
  ULONG STDMETHODCALLTYPE Release() override { return ++unexpected, 1; }
#define KOLVANE_UNUSED_SLOT(n) \
  HRESULT STDMETHODCALLTYPE Reserved##n() override { return ++unexpected, E_NOTIMPL; }
  // With QueryInterface, AddRef and Release in slots 0 to 2, these eleven fill 3 to 13, which puts
  // FetchToolTable at 14.
  KOLVANE_UNUSED_SLOT(3) KOLVANE_UNUSED_SLOT(4) KOLVANE_UNUSED_SLOT(5) KOLVANE_UNUSED_SLOT(6)
  KOLVANE_UNUSED_SLOT(7) KOLVANE_UNUSED_SLOT(8) KOLVANE_UNUSED_SLOT(9) KOLVANE_UNUSED_SLOT(10)
  KOLVANE_UNUSED_SLOT(11) KOLVANE_UNUSED_SLOT(12) KOLVANE_UNUSED_SLOT(13)
#undef KOLVANE_UNUSED_SLOT
  BOOL STDMETHODCALLTYPE FetchToolTable(BSTR localFile) override {
    return control_.FetchToolTable(platform::BstrView(localFile));
  }
  BOOL STDMETHODCALLTYPE SendToolTable(BSTR localFile) override {
    return control_.SendToolTable(platform::BstrView(localFile));
  }
  BOOL STDMETHODCALLTYPE FetchTable(BSTR table, BSTR localFile) override {
    return control_.FetchTable(platform::BstrView(table), platform::BstrView(localFile));
  }
  BOOL STDMETHODCALLTYPE SendTable(BSTR table, BSTR localFile) override {
    return control_.SendTable(platform::BstrView(table), platform::BstrView(localFile));
  }
  BOOL STDMETHODCALLTYPE FetchExchangeTable(BSTR file) override {
    return control_.FetchExchangeTable(platform::BstrView(file));
  }
  BOOL STDMETHODCALLTYPE SendExchangeTable(BSTR file, LONG flag) override {
    return control_.SendExchangeTable(platform::BstrView(file), flag);
  }
  int unexpected = 0;

 private:
  // Held by reference, so the control has to outlive this object.
  HeidenhainControl& control_;
};

// The slot of a virtual member under the Itanium C++ ABI (GCC and clang, the
// mingw build included).
template <class F>
long SlotOf(F member) {
  // For a virtual member the first word holds 1 plus the byte offset in the virtual table; for a
  // plain function it holds the address. The second word is the adjustment of this.
  struct {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  // Guards the copy below: a member pointer of another size would be read past its end or only in
  // part.
  static_assert(sizeof(F) == sizeof raw);
  std::memcpy(&raw, &member, sizeof raw);
  // With 8-byte pointers slot 14 lies at offset 112, so the word is 113 and (113 - 1) / 8 gives
  // 14. A clear low bit means the member is not virtual, reported as -1.
  return (raw.ptr & 1) ? static_cast<long>((raw.ptr - 1) / sizeof(void*)) : -1;
}

// The host and the channel agree on slot numbers, not names. Adding, removing or moving a virtual
// in TableTransfer would still compile, yet calls would land in the wrong host function.
TEST(TableTransferLayout, TheSixOperationsStandAtSlots14To19) {
  EXPECT_EQ(SlotOf(&TableTransfer::Reserved13), 13);
  EXPECT_EQ(SlotOf(&TableTransfer::FetchToolTable), 14);
  EXPECT_EQ(SlotOf(&TableTransfer::SendToolTable), 15);
  EXPECT_EQ(SlotOf(&TableTransfer::FetchTable), 16);
  EXPECT_EQ(SlotOf(&TableTransfer::SendTable), 17);
  EXPECT_EQ(SlotOf(&TableTransfer::FetchExchangeTable), 18);
  EXPECT_EQ(SlotOf(&TableTransfer::SendExchangeTable), 19);
}

// The row for tool 5 is the one ToolUpdate asks for.
constexpr const char* kTools =
    "BEGIN TOOL.T MM\r\n"
    "T    NAME                L           R           DOC\r\n"
    "5    PROBE               +120.5      +3          DOC\r\n"
    "[END]\r\n";
// Behind the two leading columns the values count from 0, so ReadCncVar(2) finds -2.0000.
constexpr const char* kExchange =
    "1       3        0.0000   1.5000   -2.0000  0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   9.9999  \r\n";

class HeidenhainChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program state is shared between controllers, so it is cleared to keep one test's state
    // out of the next.
    HeidenhainProgramState::Shared().Reset();
    root_ = test_support::MakeTempDirectory("kolvane-heidenhain-wiring-");
    // The controller's local copies go to work and the simulated control's tables to control, so
    // equal file names such as TAB1.TAB do not collide.
    fs::create_directories(root_ / "work");
    control_ = std::make_unique<HeidenhainControl>(root_ / "control");
    control_->Put("TOOL.T", kTools);
    control_->Put("TAB1.TAB", kExchange);
    host_ = std::make_unique<HostTransfer>(*control_);
    controller_ = std::make_unique<CHeidenhain>(root_ / "work");
    record_.InterfaceType = 32;
    record_.UnitsExpected = 1.0;
  }
  void TearDown() override {
    // The controller goes before its folder is deleted. The error code overload keeps a failed
    // delete from throwing out of the teardown.
    controller_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // The cast to TableTransfer comes first so that the address passed on is that of the interface,
  // with its virtual table; SetChannel takes it as a plain LONG pointer.
  LONG* HostValue() { return reinterpret_cast<LONG*>(static_cast<TableTransfer*>(host_.get())); }
  HRESULT ToolUpdate() { return controller_->UpdateToolOffset(u"5", u"P", u"F", 0.2, 0.5); }

  // Members are destroyed in reverse order: the controller first, then the record and the host
  // object it points to, then the control the host object refers to. Keep this order when adding
  // members.
  fs::path root_;
  std::unique_ptr<HeidenhainControl> control_;
  std::unique_ptr<HostTransfer> host_;
  MachineDefinition record_;
  std::unique_ptr<CHeidenhain> controller_;
};

TEST_F(HeidenhainChannelTest, AttachChoosesTheChannel) {
  ASSERT_EQ(controller_->SetMachineDef(AddressOf(&record_)), S_OK);
  EXPECT_NE(dynamic_cast<CInteractiveHeidenhain*>(controller_->Channel()), nullptr);

  // A new controller is used for each case because the channel is created on the first attach and
  // later attaches keep it.
  CHeidenhain journal(root_ / "work");
  MachineDefinition journalRecord = record_;
  journalRecord.MachineType = 16;
  ASSERT_EQ(journal.SetMachineDef(AddressOf(&journalRecord)), S_OK);
  EXPECT_NE(dynamic_cast<CInteractiveFile*>(journal.Channel()), nullptr);

  CHeidenhain files(root_ / "work");
  MachineDefinition filesRecord = record_;
  // The connection text alone leads to the file channel here; the machine type is the same as in
  // the first case.
  filesRecord.ConnectionText = u"#f:" + (root_ / "exchange").u16string();
  ASSERT_EQ(files.SetMachineDef(AddressOf(&filesRecord)), S_OK);
  EXPECT_NE(dynamic_cast<CInteractiveFile*>(files.Channel()), nullptr);

  EXPECT_EQ(controller_->SetMachineDef(nullptr), E_POINTER);
}

TEST_F(HeidenhainChannelTest, SetChannelHandsTheTransferToTheChannel) {
  ASSERT_EQ(controller_->SetMachineDef(AddressOf(&record_)), S_OK);
  // Without a transfer the update fails, and the failure can still be read afterwards as status
  // -63.
  EXPECT_EQ(ToolUpdate(), E_FAIL);  // no transfer yet
  LONG status = 0;
  EXPECT_EQ(controller_->get_InteractiveUpdateStatus(&status), S_OK);
  EXPECT_EQ(status, -63);
  EXPECT_EQ(controller_->SetChannel(nullptr), E_POINTER);
  // The channel already exists, so it takes the transfer at once and no new attach is needed.
  ASSERT_EQ(controller_->SetChannel(HostValue()), S_OK);
  EXPECT_EQ(ToolUpdate(), S_OK);
  // The order matters: a table is fetched before its changed version is sent, and the tool table
  // is done before the exchange table. The changed tool table has its own local name, so the
  // fetched copy is not the file that is sent.
  EXPECT_EQ(control_->calls, (std::vector<std::string>{
                                 "FetchToolTable TOOL.T TOOLS.TXT", "SendToolTable TOOL.T UPDTOOL.TXT",
                                 "FetchExchangeTable TAB1.TAB TAB1.TAB", "SendExchangeTable TAB1.TAB TAB1.TAB"}));
  // Zero also shows that the channel takes no reference, so the host must keep the object alive
  // while the channel can use it.
  EXPECT_EQ(host_->unexpected, 0);
}

TEST_F(HeidenhainChannelTest, TransferSetBeforeTheChannelIsHandedOnWhenItIsCreated) {
  // With no channel yet, the controller has to remember the pointer until the attach creates one.
  ASSERT_EQ(controller_->SetChannel(HostValue()), S_OK);
  ASSERT_EQ(controller_->SetMachineDef(AddressOf(&record_)), S_OK);
  EXPECT_EQ(ToolUpdate(), S_OK);
  double value = 0;
  EXPECT_EQ(controller_->ReadCncVar(2, &value), S_OK);
  EXPECT_EQ(value, -2.0);
}

// Only a Heidenhain channel takes the transfer; a file channel goes on as it is.
TEST_F(HeidenhainChannelTest, OtherChannelsDoNotTakeTheTransfer) {
  record_.MachineType = 16;
  fs::create_directories(root_ / "exchange");
  record_.ConnectionText = u"#f:" + (root_ / "exchange").u16string();
  ASSERT_EQ(controller_->SetMachineDef(AddressOf(&record_)), S_OK);
  // The call still succeeds, so S_OK does not tell the host that its transfer is in use.
  ASSERT_EQ(controller_->SetChannel(HostValue()), S_OK);
  EXPECT_EQ(controller_->WriteCncVar(3, 1.5), S_OK);  // a request file, not a table
  EXPECT_TRUE(control_->calls.empty());
  EXPECT_EQ(host_->unexpected, 0);
}

// The channel made on the first attach reads the record of the latest attach: the
// first record may be gone.
TEST_F(HeidenhainChannelTest, ChannelFollowsTheRecordOfALaterAttach) {
  control_->Put("PRESET.PR", "BEGIN PRESET.PR MM\r\nNR    X             Y             Z\r\n"
                             "1     +10.0000      +20.0000      +30.0000      \r\n[END]\r\n");
  // The first record lives on the heap so that it can be destroyed while the controller goes on.
  auto first = std::make_unique<MachineDefinition>(record_);
  ASSERT_EQ(controller_->SetMachineDef(AddressOf(first.get())), S_OK);
  ASSERT_EQ(controller_->SetChannel(HostValue()), S_OK);
  MachineDefinition second = record_;
  second.UnitsExpected = 0.03937;  // inch: a preset correction is converted
  // The transfer is not set again: the update below works because the channel and its transfer
  // survive the second attach.
  ASSERT_EQ(controller_->SetMachineDef(AddressOf(&second)), S_OK);
  first.reset();
  // The last argument is 0.1 inch, which is 2.54 mm, so X of preset row 1 goes from 10 to 12.54.
  // Had the units of the first record been used, the 0.1 would have been added without conversion.
  ASSERT_EQ(controller_->UpdateWorkOffset(u"G54", u"P", u"$PRESET,1", 0, 0, 0, 0, 0, 0.1), S_OK);
  // Stops the test before element 0 of an empty list is read.
  ASSERT_FALSE(control_->sent.empty());
  EXPECT_NE(control_->sent[0].bytes.find("1     +12.5400      +20.0000      +30.0000      \r\n"), std::string::npos);
  // The channel holds the address of the caller's record, not a copy, so an attached record must
  // stay alive until another attach replaces it.
  EXPECT_EQ(controller_->Channel()->record(), &second);
}

}  // namespace
}  // namespace kolvane::dialects
