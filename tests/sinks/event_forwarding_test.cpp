// Events of the part program reach the machine's IInteractive with their
// arguments in the right places; malformed events reach nothing; the count.
#include <functional>
#include <string>
#include <vector>

#include "platform/bstr.h"
#include "tests/sinks/sink_fixture.h"

using namespace sink_test;

namespace {

// build adds the arguments in declared order and gets the address of the loop's local double, so a
// read event can point its target there. call is the one string expected in the machine's record.
struct ForwardCase {
  const char* name;
  DISPID id;
  std::function<void(EventArgs&, double* out)> build;
  std::string call;  // what the machine records
  double written;    // DISPID 13: what lands in *out
};

// Each event as the host fires it, and by reference (VT_BYREF with the type, or a
// VARIANT named by reference), as a host that passes its variables fires it.
TEST_F(SinkTest, EachEventReachesItsMethod) {
  // What the host's arguments by reference name.
  kolvane::platform::Bstr toolText(u"T7");
  // VT_BYREF | VT_BSTR carries the address of a BSTR variable, so the string needs a named
  // variable of its own; toolText keeps ownership of the text.
  BSTR tool = toolText.get();
  // byRef, named and intIndex live outside the lambdas because the VARIANTs store their addresses,
  // which are read only when Fire runs, after build has returned.
  double byRef = 0.0;
  VARIANT named = Variant(VT_EMPTY);
  INT intIndex = 0;
  const ForwardCase cases[] = {
      {"work offset", kUpdateWorkOffsetEvent,
       [](EventArgs& a, double*) {
         // Six different numbers, so that any two swapped on the way would change the recorded
         // text.
         a.Text(u"G54").Text(u"O100").Text(u"WORK.TXT").Real(1).Real(2).Real(3).Real(4).Real(5).Real(6);
       },
       "UpdateWorkOffset(G54,O100,WORK.TXT,1,2,3,4,5,6)", 0},
      {"tool offset: dd is the second double, dl the first", kUpdateToolOffsetEvent,
       [](EventArgs& a, double*) { a.Text(u"T7").Text(u"O100").Text(u"TOOL.TXT").Real(1.5).Real(0.25); },
       "UpdateToolOffset(T7,O100,TOOL.TXT,0.25,1.5)", 0},
      {"write", kWriteCncVarEvent, [](EventArgs& a, double*) { a.Real(2.5).Long(3); }, "WriteCncVar(3,2.5)", 0},
      {"read", kReadCncVarEvent, [](EventArgs& a, double* out) { a.RealOut(out).Long(4); }, "ReadCncVar(4)", 7.25},
      {"text and double by reference", kUpdateToolOffsetEvent,
       [&](EventArgs& a, double*) {
         VARIANT text = Variant(VT_BYREF | VT_BSTR);
         text.pbstrVal = &tool;
         byRef = 0.5;
         VARIANT real = Variant(VT_BYREF | VT_R8);
         real.pdblVal = &byRef;
         // The by-reference 0.5 is the last argument and -1 the one before it, so the record shows
         // 0.5 first: the method takes the two doubles in the opposite order to the event.
         a.Raw(text).Text(u"P").Text(u"F").Real(-1).Raw(real);
       },
       "UpdateToolOffset(T7,P,F,0.5,-1)", 0},
      {"integer as VT_INT by reference, double in a VARIANT by reference", kWriteCncVarEvent,
       [&](EventArgs& a, double*) {
         // Two levels of reference: the argument points to named, and named holds the double
         // itself. The event puts the value before the index, while WriteCncVar takes the index
         // first, hence (9,-3.125).
         named = Variant(VT_R8);
         named.dblVal = -3.125;
         VARIANT value = Variant(VT_BYREF | VT_VARIANT);
         value.pvarVal = &named;
         intIndex = 9;
         VARIANT index = Variant(VT_BYREF | VT_INT);
         index.pintVal = &intIndex;
         a.Raw(value).Raw(index);
       },
       "WriteCncVar(9,-3.125)", 0},
      {"read into a VARIANT named by reference", kReadCncVarEvent,
       [&](EventArgs& a, double*) {
         // The target is named and not the loop's out, so this case expects out to stay 0; the
         // value that arrived is checked after the loop.
         named = Variant(VT_R8);
         VARIANT target = Variant(VT_BYREF | VT_VARIANT);
         target.pvarVal = &named;
         a.Raw(target).Long(0);
       },
       "ReadCncVar(0)", 0},
  };
  Connect();
  // Differs from the 0.0 that out starts with, so a read that wrote nothing cannot pass. 7.25 is
  // exact in binary, which allows comparison with EXPECT_EQ.
  machine->readValue = 7.25;
  for (const ForwardCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the record of the case before; the comparison below is with the whole list, so it also
    // catches an event forwarded twice.
    machine->calls.clear();
    double out = 0.0;
    // Owns the BSTRs of the texts, so it must outlive the Fire call.
    EventArgs args;
    c.build(args, &out);
    EXPECT_EQ(program->Fire(c.id, args), S_OK);
    EXPECT_EQ(machine->calls, std::vector<std::string>{c.call});
    EXPECT_EQ(out, c.written);
    // Expecting 1 in each round works because reading the status also clears it.
    EXPECT_EQ(EventStatus(), 1);
  }
  // Depends on the order of the table: a later case that assigns named would overwrite the 7.25.
  EXPECT_EQ(named.dblVal, 7.25);  // the last case wrote into the host's VARIANT
}

// expected is the sink's answer as Fire passes it back. Because the index counts from the end, the
// first of five arguments is 4 and the first of two is 1.
struct MismatchCase {
  const char* name;
  DISPID id;
  std::function<void(EventArgs&)> build;
  HRESULT expected;
  UINT argError;  // index in rgvarg (the last declared argument is 0); -1: not set
};

TEST_F(SinkTest, MalformedEventsForwardAndCountNothing) {
  double nowhere = 0.0;
  const UINT unset = static_cast<UINT>(-1);
  const MismatchCase cases[] = {
      {"one argument short", kWriteCncVarEvent, [](EventArgs& a) { a.Real(1); }, DISP_E_BADPARAMCOUNT, unset},
      {"one argument over", kWriteCncVarEvent, [](EventArgs& a) { a.Real(1).Long(2).Long(3); }, DISP_E_BADPARAMCOUNT,
       unset},
      {"none at all", kUpdateWorkOffsetEvent, [](EventArgs&) {}, DISP_E_BADPARAMCOUNT, unset},
      {"a number for the first text", kUpdateToolOffsetEvent,
       [](EventArgs& a) { a.Long(7).Text(u"P").Text(u"F").Real(1).Real(2); }, DISP_E_TYPEMISMATCH, 4},
      {"a text for the last double", kUpdateWorkOffsetEvent,
       [](EventArgs& a) { a.Text(u"G").Text(u"P").Text(u"F").Real(1).Real(2).Real(3).Real(4).Real(5).Text(u"6"); },
       DISP_E_TYPEMISMATCH, 0},
      {"a double for the index", kWriteCncVarEvent, [](EventArgs& a) { a.Real(1).Real(2); }, DISP_E_TYPEMISMATCH, 0},
      {"a 16-bit index", kWriteCncVarEvent,
       [](EventArgs& a) {
         // The value 3 would fit an INT, so the refusal rests on the type alone.
         VARIANT small = Variant(VT_I2);
         small.iVal = 3;
         a.Real(1).Raw(small);
       },
       DISP_E_TYPEMISMATCH, 0},
      {"the read target by value", kReadCncVarEvent, [](EventArgs& a) { a.Real(0).Long(1); }, DISP_E_TYPEMISMATCH, 1},
      {"a null read target", kReadCncVarEvent, [](EventArgs& a) { a.RealOut(nullptr).Long(1); }, DISP_E_TYPEMISMATCH,
       1},
      {"a null VARIANT reference", kWriteCncVarEvent,
       [](EventArgs& a) { a.Raw(Variant(VT_BYREF | VT_VARIANT)).Long(1); }, DISP_E_TYPEMISMATCH, 1},
      {"a null double reference", kWriteCncVarEvent, [](EventArgs& a) { a.RealOut(nullptr).Long(1); },
       DISP_E_TYPEMISMATCH, 1},
      {"an empty argument", kWriteCncVarEvent, [](EventArgs& a) { a.Raw(Variant(VT_EMPTY)).Long(1); },
       DISP_E_TYPEMISMATCH, 1},
      {"an integer reference for the read target", kReadCncVarEvent,
       [&](EventArgs& a) {
         // Unlike the null targets above, this reference points at real storage; its type, VT_I4,
         // is the only ground for refusing it.
         nowhere = 0;
         VARIANT target = Variant(VT_BYREF | VT_I4);
         target.plVal = reinterpret_cast<LONG*>(&nowhere);
         a.Raw(target).Long(1);
       },
       DISP_E_TYPEMISMATCH, 1},
  };
  Connect();
  for (const MismatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventArgs args;
    c.build(args);
    UINT argError = unset;
    EXPECT_EQ(program->Fire(c.id, args, &argError), c.expected);
    EXPECT_EQ(argError, c.argError);
    // The record is not cleared between cases, so one wrongly forwarded event fails this check in
    // every later case too.
    EXPECT_TRUE(machine->calls.empty());
    EXPECT_EQ(EventStatus(), 0);
  }
  EXPECT_EQ(nowhere, 0.0);
}

TEST_F(SinkTest, NamedArgumentsAndMissingParametersAreRefused) {
  Connect();
  EventArgs args;
  // A correct argument list for the write event, so the first refusal below can come only from the
  // named arguments.
  args.Real(1).Long(2);
  std::vector<VARIANT> values = args.Reversed();
  DISPID names[] = {0, 1};
  DISPPARAMS named{values.data(), names, 2, 2};
  EXPECT_EQ(program->FireParams(kWriteCncVarEvent, &named), DISP_E_NONAMEDARGS);
  EXPECT_EQ(program->FireParams(kWriteCncVarEvent, nullptr), DISP_E_BADPARAMCOUNT);
  // The count of two is right but the array pointer is null, which gets a different error from a
  // wrong count.
  DISPPARAMS noArray{nullptr, nullptr, 2, 0};
  EXPECT_EQ(program->FireParams(kWriteCncVarEvent, &noArray), E_INVALIDARG);
  EXPECT_TRUE(machine->calls.empty());
  EXPECT_EQ(EventStatus(), 0);
}

TEST_F(SinkTest, OtherEventsAreAcceptedAndIgnored) {
  Connect();
  EventArgs args;
  // A text and a double fit none of the four handled events, so S_OK shows that the sink does not
  // check the arguments of events it ignores.
  args.Text(u"anything").Real(1);
  for (DISPID id : {0, 1, 4, 9, 14, 100, -1}) EXPECT_EQ(program->Fire(id, args), S_OK) << id;
  // The same null parameters give DISP_E_BADPARAMCOUNT for a handled event.
  EXPECT_EQ(program->FireParams(9, nullptr), S_OK);
  EXPECT_TRUE(machine->calls.empty());
  EXPECT_EQ(EventStatus(), 0);
}

TEST_F(SinkTest, EventsWithoutAMachineOrItsInteractiveAreDropped) {
  ASSERT_EQ(sink->put_PartProgram(program.get()), S_OK);
  EventArgs write;
  write.Real(1).Long(2);
  // A well-formed event with nowhere to go still answers S_OK, but it is not counted.
  EXPECT_EQ(program->Fire(kWriteCncVarEvent, write), S_OK);
  EXPECT_EQ(EventStatus(), 0);

  // Without IInteractive but still with IController2, so setting it as the parent succeeds and
  // ClearIndex reaches it.
  auto bare = fake_host::Own(FakeMachine::Create(/*interactive=*/false));
  // FakeMachine inherits IUnknown twice, through its two interfaces, so the cast has to name one
  // of them.
  ASSERT_EQ(sink->put_ParentMachine(static_cast<IController2*>(bare.get())), S_OK);
  EventArgs work;
  work.Text(u"G54").Text(u"P").Text(u"F").Real(1).Real(2).Real(3).Real(4).Real(5).Real(6);
  EXPECT_EQ(program->Fire(kUpdateWorkOffsetEvent, work), S_OK);
  EXPECT_EQ(bare->calls, std::vector<std::string>{"ClearIndex()"});
  EXPECT_EQ(EventStatus(), 0);
}

TEST_F(SinkTest, EventStatusCountsDownAndReportsAsItClears) {
  Connect();
  EXPECT_EQ(sink->put_EventStatus(5), S_OK);  // at 0 it stays 0
  EXPECT_EQ(EventStatus(), 0);
  EventArgs write;
  write.Real(1).Long(2);
  program->Fire(kWriteCncVarEvent, write);
  program->Fire(kWriteCncVarEvent, write);
  // Two events make 2 and this call takes one off, leaving the 1 read below. The 0 passed in is
  // not stored as the new count.
  EXPECT_EQ(sink->put_EventStatus(0), S_OK);
  EXPECT_EQ(sink->get_EventStatus(nullptr), E_POINTER);  // reports nothing, clears nothing
  EXPECT_EQ(EventStatus(), 1);
  EXPECT_EQ(EventStatus(), 0);  // the read cleared it
  // Raises the count to 1 again, so the 0 after Shutdown shows that Shutdown cleared it.
  program->Fire(kWriteCncVarEvent, write);
  EXPECT_EQ(sink->Shutdown(), S_OK);
  EXPECT_EQ(EventStatus(), 0);
  EXPECT_EQ(sink->Shutdown(), S_OK);  // without a part program as well
}

TEST_F(SinkTest, ParentMachineClearsTheRequestIndexAndReplacesTheMachineBefore) {
  EXPECT_EQ(sink->put_ParentMachine(nullptr), E_POINTER);
  // Passed as IInteractive, yet ClearIndex on IController2 is still called on it.
  ASSERT_EQ(sink->put_ParentMachine(static_cast<IInteractive*>(machine.get())), S_OK);
  EXPECT_EQ(machine->calls, std::vector<std::string>{"ClearIndex()"});
  ASSERT_EQ(sink->put_ParentMachine(static_cast<IInteractive*>(machine.get())), S_OK);  // the same one again
  ASSERT_EQ(sink->put_PartProgram(program.get()), S_OK);

  // A machine without IController2 serves all the same; the one before is let go.
  const int live = fake_host::LiveObjects();
  // Creating next raises the live count to live + 1. It returns to live only if the first machine
  // dies once the test gives up its own reference, so a reference left in the sink would show.
  ComPtr<FakeMachine> next = fake_host::Own(FakeMachine::Create(true, /*controller=*/false));
  ASSERT_EQ(sink->put_ParentMachine(static_cast<IInteractive*>(next.get())), S_OK);
  machine.Reset();
  EXPECT_EQ(fake_host::LiveObjects(), live) << "the first machine is still held";
  EventArgs write;
  write.Real(0.5).Long(1);
  program->Fire(kWriteCncVarEvent, write);
  // The part program was set before this machine, and its events now go to the new one. No
  // ClearIndex() appears, since next does not answer IController2.
  EXPECT_EQ(next->calls, std::vector<std::string>{"WriteCncVar(1,0.5)"});
}

}  // namespace
