// The sink's connection to the part program: advising, moving, closing, the
// failures of the host's lookup and advise, what keeps what alive, calls that come
// back in while a forwarded call waits, and a real Generic machine at the end.
#include <string>
#include <vector>

#include "factory/generic.h"
#include "module/module.h"
#include "contract/class_ids.h"
#include "tests/sinks/sink_fixture.h"

using namespace sink_test;

namespace {

EventArgs& WriteArgs(EventArgs& args, double value, int32_t index) { return args.Real(value).Long(index); }

void FireWrite(FakePartProgram* program, double value, int32_t index) {
  EventArgs args;
  program->Fire(kWriteCncVarEvent, WriteArgs(args, value, index));
}

TEST_F(SinkTest, TheClassTableCreatesIt) {
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(kolvane::module::GetClassObject(CLSID_ProgSink, IID_IClassFactory, factory.out_void()), S_OK);
  ComPtr<IProgSink> created;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IProgSink, created.out_void()), S_OK);
  ComPtr<IDispatch> dispatch = created.As<IDispatch>();
  EXPECT_EQ(static_cast<IDispatch*>(created.get()), dispatch.get());  // dual: IDispatch is IProgSink's
  // The event interface is the event object's, not the sink's.
  EXPECT_FALSE(created.As<IPartProgramEvents>());
  ComPtr<IUnknown> none;
  EXPECT_EQ(factory->CreateInstance(static_cast<IInteractive*>(machine.get()), IID_IUnknown, none.out_void()),
            CLASS_E_NOAGGREGATION);
}

TEST_F(SinkTest, ThePartProgramsPointIsAdvisedAnotherObject) {
  Connect();
  ComPtr<IConnectionPointContainer> container = ComPtr<IDispatch>(program.get()).As<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(IID_IPartProgramEvents, point.out()), S_OK);
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.out()), S_OK);
  CONNECTDATA data{};
  ULONG fetched = 0;
  ASSERT_EQ(connections->Next(1, &data, &fetched), S_OK);
  ComPtr<IUnknown> advised = ComPtr<IUnknown>::Adopt(data.pUnk);
  EXPECT_EQ(data.dwCookie, program->lastCookie);
  EXPECT_NE(advised.As<IUnknown>().get(), sink.As<IUnknown>().get());
  EXPECT_TRUE(advised.As<IPartProgramEvents>());
  EXPECT_FALSE(advised.As<IProgSink>());
}

TEST_F(SinkTest, APartProgramWithoutTheHostsInterfaceChangesNothing) {
  Connect();
  EXPECT_EQ(sink->put_PartProgram(nullptr), E_FAIL);
  ComPtr<FakePartProgram> stranger = fake_host::Own(FakePartProgram::Create());
  stranger->answersPartProgram = false;
  EXPECT_EQ(sink->put_PartProgram(stranger.get()), E_FAIL);
  EXPECT_EQ(stranger->adviseCalls, 0);
  EXPECT_EQ(program->LiveSinks(), 1u);  // still connected to the first
  FireWrite(program.get(), 1, 2);
  EXPECT_EQ(machine->calls, std::vector<std::string>{"WriteCncVar(2,1)"});
}

struct HostFailure {
  const char* name;
  void (*knob)(FakePartProgram&);
  HRESULT expected;
  int adviseCalls;
};

// The lookup and the advise fail as the host makes them fail; the part program is
// held all the same, and Shutdown unadvises no cookie that was never given.
TEST_F(SinkTest, AFailingLookupOrAdviseIsReturned) {
  const HostFailure cases[] = {
      {"no container", [](FakePartProgram& p) { p.answersContainer = false; }, E_NOINTERFACE, 0},
      {"no connection point", [](FakePartProgram& p) { p.findResult = CONNECT_E_NOCONNECTION; },
       CONNECT_E_NOCONNECTION, 0},
      {"advise refused", [](FakePartProgram& p) { p.adviseResult = CONNECT_E_ADVISELIMIT; }, CONNECT_E_ADVISELIMIT, 1},
  };
  ASSERT_EQ(sink->put_ParentMachine(static_cast<IInteractive*>(machine.get())), S_OK);
  for (const HostFailure& c : cases) {
    SCOPED_TRACE(c.name);
    const int live = fake_host::LiveObjects();
    {
      ComPtr<FakePartProgram> failing = fake_host::Own(FakePartProgram::Create());
      c.knob(*failing.get());
      EXPECT_EQ(sink->put_PartProgram(failing.get()), c.expected);
      EXPECT_EQ(failing->adviseCalls, c.adviseCalls);
      EXPECT_EQ(failing->LiveSinks(), 0u);
      EXPECT_EQ(sink->Shutdown(), S_OK);
      EXPECT_EQ(failing->unadviseCalls, 0);
    }
    EXPECT_EQ(fake_host::LiveObjects(), live);  // Shutdown let the part program go
  }
}

TEST_F(SinkTest, ASecondPartProgramTakesTheConnectionOver) {
  Connect();
  ComPtr<FakePartProgram> second = fake_host::Own(FakePartProgram::Create());
  ASSERT_EQ(sink->put_PartProgram(second.get()), S_OK);
  EXPECT_EQ(program->LiveSinks(), 0u);
  EXPECT_EQ(program->badUnadvises, 0);
  EXPECT_EQ(second->LiveSinks(), 1u);
  FireWrite(program.get(), 1, 1);
  FireWrite(second.get(), 2, 2);
  EXPECT_EQ(machine->calls, std::vector<std::string>{"WriteCncVar(2,2)"});
}

TEST_F(SinkTest, TheSamePartProgramAgainIsSafe) {
  Connect();
  const DWORD first = program->lastCookie;
  // Only the sink and the test hold the part program: moving away from it must not
  // free it before it is held again.
  ASSERT_EQ(sink->put_PartProgram(program.get()), S_OK);
  EXPECT_EQ(program->LiveSinks(), 1u);
  EXPECT_EQ(program->unadviseCalls, 1);
  EXPECT_EQ(program->badUnadvises, 0);
  EXPECT_NE(program->lastCookie, first);
  FireWrite(program.get(), 4, 5);
  EXPECT_EQ(machine->calls, std::vector<std::string>{"WriteCncVar(5,4)"});
}

TEST_F(SinkTest, ShutdownUnadvisesTheCookieItWasGiven) {
  Connect();
  EXPECT_EQ(sink->Shutdown(), S_OK);
  EXPECT_EQ(program->LiveSinks(), 0u);
  EXPECT_EQ(program->unadviseCalls, 1);
  EXPECT_EQ(program->badUnadvises, 0);
  FireWrite(program.get(), 1, 1);
  EXPECT_TRUE(machine->calls.empty());
  EXPECT_EQ(sink->Shutdown(), S_OK);
  EXPECT_EQ(program->unadviseCalls, 1);
}

// The host lets both go without Shutdown: the sink's destruction unadvises, and
// nothing is left alive by a cycle between them.
TEST_F(SinkTest, ReleasingTheSinkWithoutShutdownEndsTheConnection) {
  Connect();
  sink.Reset();
  EXPECT_EQ(program->LiveSinks(), 0u);
  EXPECT_EQ(program->badUnadvises, 0);
  FireWrite(program.get(), 1, 1);
  EXPECT_TRUE(machine->calls.empty());
}

TEST_F(SinkTest, ReleasingBothWithoutShutdownFreesBoth) {
  Connect();
  const int live = fake_host::LiveObjects();
  program.Reset();  // the sink holds it now; a cycle would hold both for ever
  EXPECT_EQ(fake_host::LiveObjects(), live);
  sink.Reset();
  EXPECT_EQ(fake_host::LiveObjects(), live - 1);  // the part program went with the sink
}

// A host that goes on holding (and firing at) what it unadvised reaches nothing
// once the sink is gone.
TEST_F(SinkTest, AnEventAfterTheSinkIsGoneIsDropped) {
  program->keepsUnadvisedSinks = true;
  Connect();
  sink.Reset();
  EventArgs args;
  EXPECT_EQ(program->FireUnadvised(kWriteCncVarEvent, WriteArgs(args, 1, 1)), S_OK);
  EventArgs read;
  double out = 3.0;
  EXPECT_EQ(program->FireUnadvised(kReadCncVarEvent, read.RealOut(&out).Long(1)), S_OK);
  EXPECT_EQ(out, 3.0);
  EXPECT_TRUE(machine->calls.empty());
}

TEST_F(SinkTest, AnEventAfterShutdownIsDropped) {
  program->keepsUnadvisedSinks = true;
  Connect();
  ASSERT_EQ(sink->Shutdown(), S_OK);
  EventArgs args;
  EXPECT_EQ(program->FireUnadvised(kWriteCncVarEvent, WriteArgs(args, 1, 1)), S_OK);
  EXPECT_TRUE(machine->calls.empty());
  EXPECT_EQ(EventStatus(), 0);
}

// A forwarded call waits on a live channel while the host goes on: it shuts the
// sink down and lets go of everything. Nothing in use is freed before the call
// returns (the sanitizer build sees any use after free).
TEST_F(SinkTest, ShutdownAndReleaseDuringAForwardedCall) {
  program->holdsSinksWhileFiring = false;  // Unadvise lets the event object go inside its own call
  Connect();
  IProgSink* raw = sink.get();
  machine->duringCall = [&] {
    raw->Shutdown();
    sink.Reset();  // the last reference to the sink
  };
  EventArgs args;
  EXPECT_EQ(program->Fire(kWriteCncVarEvent, WriteArgs(args, 2.5, 3)), S_OK);
  EXPECT_EQ(machine->calls, std::vector<std::string>{"WriteCncVar(3,2.5)"});
  EXPECT_EQ(program->LiveSinks(), 0u);
  FireWrite(program.get(), 1, 1);
  EXPECT_EQ(machine->calls.size(), 1u);
}

TEST_F(SinkTest, ReleaseWithoutShutdownDuringAForwardedCall) {
  Connect();
  machine->duringCall = [&] { sink.Reset(); };
  EventArgs read;
  double out = 0;
  machine->readValue = 8.5;
  EXPECT_EQ(program->Fire(kReadCncVarEvent, read.RealOut(&out).Long(2)), S_OK);
  EXPECT_EQ(out, 8.5);
  EXPECT_EQ(program->LiveSinks(), 0u);  // unadvised when the call let the sink go
  EXPECT_EQ(program->badUnadvises, 0);
}

TEST_F(SinkTest, TheMachineIsReplacedDuringAForwardedCall) {
  Connect();
  ComPtr<FakeMachine> next = fake_host::Own(FakeMachine::Create());
  FakeMachine* first = machine.get();
  const int live = fake_host::LiveObjects();
  first->duringCall = [&] {
    sink->put_ParentMachine(static_cast<IInteractive*>(next.get()));
    machine.Reset();  // only the call holds the first machine now
    EXPECT_EQ(fake_host::LiveObjects(), live) << "the machine in use was freed";
  };
  EventArgs work;
  work.Text(u"G55").Text(u"P").Text(u"F").Real(0).Real(0).Real(0).Real(1).Real(2).Real(3);
  EXPECT_EQ(program->Fire(kUpdateWorkOffsetEvent, work), S_OK);
  EXPECT_EQ(fake_host::LiveObjects(), live - 1);  // let go once the call returned
  FireWrite(program.get(), 6, 7);
  EXPECT_EQ(next->calls, (std::vector<std::string>{"ClearIndex()", "WriteCncVar(7,6)"}));
}

// The whole way: events of the part program reach a real Generic machine on the
// test channel, which keeps what is written and reads it back.
TEST_F(SinkTest, WriteThenReadThroughAGenericMachine) {
  ComPtr<IController2> generic;
  ASSERT_EQ(kolvane::factory::CreateGeneric(nullptr, IID_IController2, generic.out_void()), S_OK);
  kolvane::machines::MachineDefinition record;  // InterfaceType: the test channel
  ASSERT_EQ(generic->SetControllerClass(kolvane::machines::AddressOf(&record)), S_OK);
  ASSERT_EQ(sink->put_ParentMachine(generic.get()), S_OK);
  ASSERT_EQ(sink->put_PartProgram(program.get()), S_OK);
  FireWrite(program.get(), 2.5, 3);
  EventArgs read;
  double out = 0;
  EXPECT_EQ(program->Fire(kReadCncVarEvent, read.RealOut(&out).Long(3)), S_OK);
  EXPECT_EQ(out, 2.5);
  EventArgs other;
  out = -1;
  EXPECT_EQ(program->Fire(kReadCncVarEvent, other.RealOut(&out).Long(4)), S_OK);
  EXPECT_EQ(out, 0.0);
  EXPECT_EQ(EventStatus(), 3);
  EXPECT_EQ(sink->Shutdown(), S_OK);
  sink.Reset();
  generic.Reset();
}

}  // namespace
