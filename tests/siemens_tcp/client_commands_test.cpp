// The records that each operation of the client sends, and the calls it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/siemens_tcp/link_fixture.h"

namespace kolvane::siemens_tcp {
namespace {

using platform::Bstr;
using testing::Link;
using testing::QuietTiming;

// The code and text are the first and last parts of the expected record. The sequence number
// between them is left out because it depends on how many records went before.
struct CommandCase {
  const char* name;
  std::function<HRESULT(Link&)> call;
  int code;
  std::string text;
};

// Both the sending test and the test without a connection run this table. Each call receives its
// link as an argument, so the static table keeps no reference to a finished test's link. The
// expected texts hold only after the speeds and axis map set in the sending test.
const std::vector<CommandCase>& CommandCases() {
  // MoveRotaryTable counts axes from 0 (0 is X, 6 is A), MoveWrist from 1 (1 is X, 7 is A). Their
  // letters ignore the axis map: axis 0 still sends X after its entry became 7.
  // GetRotaryTablePosition sends the map entry, so 2 gives 3. In UpdateWorkOffset a value above
  // 9000 marks the record: 10000 is subtracted and the last field becomes 1, so 10015 sends 15 and
  // 9000.5 sends -999.5. Exactly 9000 and NaN do not pass the comparison and go out unchanged with
  // 0.
  static const std::vector<CommandCase> cases = {
      {"GetStatus", [](Link& l) { return l.probe->GetStatus(Bstr(u"0101").get(), nullptr); }, 13, "0101"},
      {"CheckProbeSeated", [](Link& l) { return l.probe->CheckProbeSeated(Bstr(u"1").get(), nullptr); }, 10, "1"},
      {"ResetCnc", [](Link& l) { return l.probe->ResetCnc(); }, 11, " "},
      {"StopProbe", [](Link& l) { return l.probe->StopProbe(); }, 11, " "},
      {"ExitMonitor", [](Link& l) { return l.probe->ExitMonitor(); }, 12, " "},
      {"Move", [](Link& l) { return l.probe->Move(1, 2, 3); }, 16, "1.000000 2.000000 3.000000 500.000000"},
      {"Measure", [](Link& l) { return l.probe->Measure(4, -5, 6.5); }, 20, "4.000000 -5.000000 6.500000 25.000000"},
      {"MoveRotaryTable", [](Link& l) { return l.probe->MoveRotaryTable(6, 90, 1); }, 17, "A 90.000000 1 12.500000"},
      {"MoveRotaryTable X", [](Link& l) { return l.probe->MoveRotaryTable(0, -1, 0); }, 17, "X -1.000000 0 12.500000"},
      {"MoveWrist", [](Link& l) { return l.probe->MoveWrist(7, 10, 8, 20); }, 18,
       "A 10.000000 B 20.000000 12.500000"},
      {"MoveWrist X C", [](Link& l) { return l.probe->MoveWrist(1, 0, 9, 5); }, 18,
       "X 0.000000 C 5.000000 12.500000"},
      {"GetRotaryTablePosition", [](Link& l) { return l.probe->GetRotaryTablePosition(2, nullptr); }, 21, "3"},
      {"GetRotaryTablePosition last", [](Link& l) { return l.probe->GetRotaryTablePosition(8, nullptr); }, 21, "9"},
      {"GetPosition",
       [](Link& l) {
         // With all nine outputs null the call must still send its record and return S_OK. Its
         // text repeats the code with a trailing space, unlike ReqPosition, which sends a single
         // space under the same code.
         return l.probe->GetPosition(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       21, "21 "},
      {"ReqPosition", [](Link& l) { return l.probe->ReqPosition(); }, 21, " "},
      {"LastOp", [](Link& l) { LONG v = 5; return l.probe->get_LastOp(&v); }, 23, " "},
      {"CmdStatus", [](Link& l) { LONG v = 5; return l.probe->get_CmdStatus(&v); }, 24, " "},
      {"InitializeData", [](Link& l) { return l.probe->InitializeData(100, 200); }, 25, " "},
      {"Opcodei", [](Link& l) { LONG v = 5; return l.probe->get_Opcodei(&v); }, 25, " "},
      {"UpdateWorkOffset marked",
       [](Link& l) { return l.interactive->UpdateWorkOffset(Bstr(u"G54").get(), Bstr(u"P").get(), Bstr(u"F").get(), 1, 2, 10015, 4, 5, 6); },
       26, "G54 1.000000 2.000000 15.000000 4.000000 5.000000 6.000000 1"},
      {"UpdateWorkOffset unmarked",
       [](Link& l) { return l.interactive->UpdateWorkOffset(Bstr(u"G55").get(), nullptr, nullptr, 9000, 0.5, -3, 0, 0, 0.25); },
       26, "G55 9000.000000 0.500000 -3.000000 0.000000 0.000000 0.250000 0"},
      {"UpdateWorkOffset rz marked",
       [](Link& l) { return l.interactive->UpdateWorkOffset(Bstr(u"G56").get(), nullptr, nullptr, 9000.5, 0, 0, 0, 0, 0); },
       26, "G56 -999.500000 0.000000 0.000000 0.000000 0.000000 0.000000 1"},
      {"UpdateWorkOffset NaN rotation unmarked",
       [](Link& l) { return l.interactive->UpdateWorkOffset(Bstr(u"G57").get(), nullptr, nullptr, 0, 0, std::nan(""), 0, 0, 0); },
       26, "G57 0.000000 0.000000 nan 0.000000 0.000000 0.000000 0"},
      {"UpdateToolOffset", [](Link& l) { return l.interactive->UpdateToolOffset(Bstr(u"T5").get(), nullptr, nullptr, 0.1, -0.2); },
       27, "T5 0.100000 -0.200000"},
      {"WriteCncVar", [](Link& l) { return l.interactive->WriteCncVar(100, 2.5); }, 29, "100 2.500000"},
      {"ProgramState", [](Link& l) { return l.automation->put_ProgramState(3); }, 30, "3"},
      {"Result", [](Link& l) { return l.automation->put_Result(-4); }, 31, "-4"},
      {"Error", [](Link& l) { return l.automation->put_Error(5); }, 32, "5"},
  };
  return cases;
}

TEST(SiemensTcpClientCommandsTest, EachOperationSendsItsRecordFollowedByAnEmptyLine) {
  Link link(QuietTiming());
  // A fatal assertion inside Open only leaves Open itself, so this wrapper is needed to stop the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(link.Open());
  // The three speeds differ so that a mix-up shows: Move ends in 500, Measure in 25, and the
  // rotary and wrist moves in 12.5.
  ASSERT_EQ(link.probe->SetMoveSpeed(500), S_OK);
  ASSERT_EQ(link.probe->SetTouchSpeed(25), S_OK);
  ASSERT_EQ(link.probe->SetRotarySpeed(12.5), S_OK);
  SHORT axes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(link.probe->SetAxesMap(10, axes), E_FAIL);  // nine are kept
  SHORT two[2] = {7, 7};
  EXPECT_EQ(link.probe->SetAxesMap(2, two), S_OK);  // the others keep their values

  // Holds command records only. Greetings read below are not added, so GetCommand must not hand
  // them out either.
  std::vector<std::string> sent;
  int sequence = 2;  // the greeting took 1
  for (const auto& c : CommandCases()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.call(link), S_OK);
    std::optional<std::string> line = link.partner.ReadLine();
    // A greeting may come between two commands; it takes its own number.
    while (line && testing::IsGreeting(*line)) {
      // Greetings and commands draw on one counter. If a greeting arrives as number 5, the next
      // command is expected as number 6.
      EXPECT_EQ(*line, "1 " + std::to_string(sequence++) + " Hello from ORVANT");
      EXPECT_EQ(link.partner.ReadLine(), "");
      line = link.partner.ReadLine();
    }
    // Built after the greetings are consumed, so the number is current; without one in between,
    // the first case expects "13 2 0101".
    std::string expected = std::to_string(c.code) + " " + std::to_string(sequence++) + " " + c.text;
    EXPECT_EQ(line, expected);
    EXPECT_EQ(link.partner.ReadLine(), "");
    // ToText ends the record with one line feed; the empty line read from the connection is not
    // part of it.
    sent.push_back(expected + "\n");
  }

  // GetCommand hands the sent records out in order, then reports the queue empty.
  for (const std::string& expected : sent) {
    std::optional<CTcpIpMsg> record = link.AwaitCommand();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ToText(), expected);
  }
  // Filled beforehand so that the comparison below proves a failed GetCommand leaves the caller's
  // record untouched.
  CTcpIpMsg record(1, 2, "kept");
  // The interface takes a LONG**, so the record's own address is passed as a LONG* and GetCommand
  // fills the caller's object in place.
  LONG* address = reinterpret_cast<LONG*>(&record);
  EXPECT_EQ(link.tcp->GetCommand(&address), E_FAIL);
  EXPECT_EQ(record, CTcpIpMsg(1, 2, "kept"));
}

TEST(SiemensTcpClientCommandsTest, RefusesTextThatWouldEndTheRecordAndAxesOutsideTheTable) {
  Link link(QuietTiming());
  ASSERT_NO_FATAL_FAILURE(link.Open());
  const std::u16string long_tool(600, u'9');
  struct Refused {
    const char* name;
    std::function<HRESULT()> call;
  };
  // A line break inside an argument would split the record: "01\n13 9 x" would read as a status
  // request followed by a second record "13 9 x". The axis cases sit just outside the limits,
  // which are 0 to 8 for the rotary axis and the table position and 1 to 9 for the wrist.
  const Refused refused[] = {
      {"probe bits with LF", [&] { return link.probe->GetStatus(Bstr(u"01\n13 9 x").get(), nullptr); }},
      {"probe bits with CR", [&] { return link.probe->CheckProbeSeated(Bstr(u"1\r").get(), nullptr); }},
      {"gcode with LF",
       [&] { return link.interactive->UpdateWorkOffset(Bstr(u"G54\n16 9 0 0 0 0").get(), nullptr, nullptr, 0, 0, 0, 0, 0, 0); }},
      {"tool with CR LF", [&] { return link.interactive->UpdateToolOffset(Bstr(u"T1\r\n").get(), nullptr, nullptr, 0, 0); }},
      {"tool too long for a record",
       [&] { return link.interactive->UpdateToolOffset(Bstr(long_tool).get(), nullptr, nullptr, 1, 2); }},
      {"rotary axis 9", [&] { return link.probe->MoveRotaryTable(9, 0, 0); }},
      {"rotary axis -1", [&] { return link.probe->MoveRotaryTable(-1, 0, 0); }},
      {"wrist axis 0", [&] { return link.probe->MoveWrist(0, 0, 1, 0); }},
      {"wrist axis 10", [&] { return link.probe->MoveWrist(1, 0, 10, 0); }},
      {"table position 9", [&] { return link.probe->GetRotaryTablePosition(9, nullptr); }},
      {"table position -1", [&] { return link.probe->GetRotaryTablePosition(-1, nullptr); }},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.call(), E_FAIL);
  }
  // Nothing was queued and no sequence number was taken.
  ASSERT_EQ(link.automation->put_Result(7), S_OK);
  // The greeting took number 1, so getting 2 here shows that none of the refused calls used up a
  // number.
  EXPECT_EQ(link.partner.ReadLine(), "31 2 7");
  EXPECT_EQ(link.AwaitCommand(), CTcpIpMsg(31, 2, "7"));
  CTcpIpMsg record;
  LONG* address = reinterpret_cast<LONG*>(&record);
  // The one accepted record has been taken above, so an empty queue proves that no refused call
  // left anything behind.
  EXPECT_EQ(link.tcp->GetCommand(&address), E_FAIL);
}

TEST(SiemensTcpClientCommandsTest, WithoutAConnectionEveryCommandFailsAndTheRestAnswers) {
  Link link(QuietTiming());
  // The link is never opened here, so only the result matters and the expected texts are not
  // compared.
  for (const auto& c : CommandCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(link), E_FAIL);
  }
  double value = 3.0;
  EXPECT_EQ(link.interactive->ReadCncVar(1, &value), E_FAIL);
  EXPECT_EQ(link.ConnectStatus(), 0);
  EXPECT_EQ(link.tcp->get_ConnectStatus(nullptr), E_POINTER);

  CTcpIpMsg record;
  LONG* address = reinterpret_cast<LONG*>(&record);
  // The two empty queues answer differently: GetResponse returns S_FALSE, which passes SUCCEEDED,
  // while GetCommand returns E_FAIL. A caller must test for each one specifically.
  EXPECT_EQ(link.tcp->GetResponse(&address), S_FALSE);
  EXPECT_EQ(link.tcp->GetResponse(nullptr), E_POINTER);
  EXPECT_EQ(link.tcp->GetCommand(&address), E_FAIL);
  EXPECT_EQ(link.tcp->GetCommand(nullptr), E_POINTER);
  EXPECT_EQ(link.tcp->Disconnect(), S_OK);

  EXPECT_EQ(link.probe->SetBaseAddresses(nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(link.probe->SetMoveSpeed(1), S_OK);
  EXPECT_EQ(link.probe->ResetHitFlag(), S_OK);
  double d[9];
  // All nine outputs are valid pointers, so E_POINTER does not mean a null argument here. The
  // array is uninitialised and must not be read after this call.
  EXPECT_EQ(link.probe->GetLastHitPosition(d, d + 1, d + 2, d + 3, d + 4, d + 5, d + 6, d + 7, d + 8), E_POINTER);
  // The starting value 5 differs from the expected 0, 0, 1, so the checks prove that the default
  // vector was really written.
  double i = 5, j = 5, k = 5;
  EXPECT_EQ(link.probe->GetLastProbingVector(&i, &j, &k), S_OK);
  EXPECT_EQ(i, 0.0);
  EXPECT_EQ(j, 0.0);
  EXPECT_EQ(k, 1.0);
  EXPECT_EQ(link.probe->GetLastProbingVector(&i, nullptr, &k), E_POINTER);
  EXPECT_EQ(link.probe->get_LastOp(nullptr), E_POINTER);
  EXPECT_EQ(link.probe->get_CmdStatus(nullptr), E_POINTER);
  EXPECT_EQ(link.probe->put_Opcodei(1), E_NOTIMPL);
  EXPECT_EQ(link.probe->put_LastOp(1), E_NOTIMPL);
  EXPECT_EQ(link.probe->put_CmdStatus(1), E_NOTIMPL);
  // S_OK does not mean that a value was delivered: the variable keeps its 9.
  LONG live = 9;
  EXPECT_EQ(link.interactive->get_LiveUpdate(&live), S_OK);
  EXPECT_EQ(live, 9);
  EXPECT_EQ(link.interactive->put_LiveUpdate(1), S_OK);
  EXPECT_EQ(link.probe->SetAxesMap(1, nullptr), E_POINTER);
}

// A controlling object that owns the client as the inner part of an aggregate.
class Outer final : public IUnknown {
 public:
  // COM requires an aggregate to show a single identity, so IUnknown is answered with this object
  // and any other interface is asked of the inner one.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown)) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Reaching zero deletes nothing, because the test keeps this object on the stack and only reads
  // the count.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // The inner object's own IUnknown, held as a raw pointer. It must be set before any other
  // interface is requested, and the test releases it itself.
  IUnknown* inner = nullptr;
  ULONG refs = 1;
};

TEST(SiemensTcpClientCommandsTest, CreatesAloneAndInsideAnAggregate) {
  platform::ComPtr<ITcpClient> alone;
  ASSERT_EQ(CreateSiemensTcpClient(nullptr, IID_ITcpClient, alone.out_void()), S_OK);
  EXPECT_TRUE(alone.As<IInterfac>());
  EXPECT_TRUE(alone.As<IInteractive>());
  EXPECT_TRUE(alone.As<ICncAutomation>());
  EXPECT_FALSE(alone.As<IFocas>());

  Outer outer;
  // An aggregated object must be created through IID_IUnknown, since only that pointer controls
  // the inner object's lifetime.
  ASSERT_EQ(CreateSiemensTcpClient(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
  IInterfac* probe = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_IInterfac, reinterpret_cast<void**>(&probe)), S_OK);
  EXPECT_EQ(outer.refs, 2u);  // the interface counts on the outer object
  IUnknown* identity = nullptr;
  // Asking the inner interface for IUnknown must lead back to the outer object. This raises its
  // count from 2 to 3, and the two releases below bring it back to 1.
  ASSERT_EQ(probe->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  identity->Release();
  probe->Release();
  EXPECT_EQ(outer.refs, 1u);
  // Released last, after the interface obtained through it has been given back, because Outer has
  // no destructor that would do it.
  outer.inner->Release();
}

}  // namespace
}  // namespace kolvane::siemens_tcp
