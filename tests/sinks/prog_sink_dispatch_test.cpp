// IProgSink through its own IDispatch, as a late-bound client (a script) calls it:
// names to DISPIDs, property put and putref, the method and the getter.
#include <string>
#include <vector>

#include "tests/sinks/sink_fixture.h"

using namespace sink_test;
using kolvane::sinks::kEventStatusId;
using kolvane::sinks::kParentMachineId;
using kolvane::sinks::kPartProgramId;
using kolvane::sinks::kShutdownId;

namespace {

class DispatchTest : public SinkTest {
 protected:
  // A property put of one value, named DISPID_PROPERTYPUT as automation passes it.
  HRESULT Put(DISPID id, VARIANT value, WORD flags = DISPATCH_PROPERTYPUT, UINT* argError = nullptr) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return sink->Invoke(id, IID_NULL, 0, flags, &params, nullptr, nullptr, argError);
  }
  HRESULT Call(DISPID id, WORD flags, VARIANT* result = nullptr) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return sink->Invoke(id, IID_NULL, 0, flags, &none, result, nullptr, nullptr);
  }
  static VARIANT Object(IUnknown* object, VARTYPE vt) {
    VARIANT v = Variant(vt);
    v.punkVal = object;
    return v;
  }
};

TEST_F(DispatchTest, NamesAreFoundWithoutRegardToCase) {
  struct NameCase {
    std::u16string name;
    DISPID id;
  };
  const NameCase cases[] = {{u"PartProgram", kPartProgramId}, {u"shutdown", kShutdownId},
                            {u"PARENTMACHINE", kParentMachineId}, {u"EventStatus", kEventStatusId},
                            {u"EventStatu", DISPID_UNKNOWN},        {u"EventStatusX", DISPID_UNKNOWN},
                            {u"", DISPID_UNKNOWN}};
  for (const NameCase& c : cases) {
    std::vector<OLECHAR> text(c.name.begin(), c.name.end());
    text.push_back(0);
    LPOLESTR names[] = {text.data()};
    DISPID id = 99;
    EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, names, 1, 0, &id), c.id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK);
    EXPECT_EQ(id, c.id);
  }
  // A member name with a parameter name: the members take no named arguments.
  OLECHAR member[] = {'P', 'a', 'r', 't', 'P', 'r', 'o', 'g', 'r', 'a', 'm', 0};
  OLECHAR parameter[] = {'v', 'a', 'l', 'u', 'e', 0};
  LPOLESTR both[] = {member, parameter};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, both, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], kPartProgramId);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  EXPECT_EQ(sink->GetIDsOfNames(IID_IDispatch, both, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
  UINT count = 7;
  EXPECT_EQ(sink->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(DispatchTest, ScriptConnectsForwardsAndShutsDown) {
  EXPECT_EQ(Put(kParentMachineId, Object(static_cast<IInteractive*>(machine.get()), VT_UNKNOWN)), S_OK);
  EXPECT_EQ(machine->calls, std::vector<std::string>{"ClearIndex()"});
  EXPECT_EQ(Put(kPartProgramId, Object(static_cast<IDispatch*>(program.get()), VT_DISPATCH), DISPATCH_PROPERTYPUTREF),
            S_OK);
  EXPECT_EQ(program->LiveSinks(), 1u);
  EventArgs args;
  program->Fire(kWriteCncVarEvent, args.Real(1.5).Long(2));
  program->Fire(kWriteCncVarEvent, args);
  EXPECT_EQ(Put(kEventStatusId, Object(nullptr, VT_EMPTY)), S_OK);  // the value is ignored
  VARIANT status = Variant(VT_BSTR);
  EXPECT_EQ(Call(kEventStatusId, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &status), S_OK);
  EXPECT_EQ(status.vt, VT_I4);
  EXPECT_EQ(status.lVal, 1);
  EXPECT_EQ(Call(kShutdownId, DISPATCH_METHOD), S_OK);
  EXPECT_EQ(program->LiveSinks(), 0u);
  // An object passed as IUnknown serves as the part program as well; "Nothing" does not.
  EXPECT_EQ(Put(kPartProgramId, Object(static_cast<IDispatch*>(program.get()), VT_UNKNOWN)), S_OK);
  EXPECT_EQ(program->LiveSinks(), 1u);
  EXPECT_EQ(Put(kPartProgramId, Object(nullptr, VT_DISPATCH)), E_FAIL);
  EXPECT_EQ(Put(kParentMachineId, Object(nullptr, VT_UNKNOWN)), E_POINTER);
  IDispatch* byReference = program.get();
  VARIANT reference = Variant(VT_BYREF | VT_DISPATCH);
  reference.ppdispVal = &byReference;
  EXPECT_EQ(Put(kPartProgramId, reference), S_OK);
}

struct InvokeCase {
  const char* name;
  DISPID id;
  WORD flags;
  UINT args;
  bool namedPut;
  VARTYPE vt;
  HRESULT expected;
};

TEST_F(DispatchTest, CallsThatDoNotFitTheMemberAreRefused) {
  const InvokeCase cases[] = {
      {"unknown member", 9, DISPATCH_METHOD, 0, false, VT_EMPTY, DISP_E_MEMBERNOTFOUND},
      {"read of a put-only property", kPartProgramId, DISPATCH_PROPERTYGET, 0, false, VT_EMPTY, DISP_E_MEMBERNOTFOUND},
      {"method call of a property", kParentMachineId, DISPATCH_METHOD, 1, false, VT_UNKNOWN, DISP_E_MEMBERNOTFOUND},
      {"put without a value", kParentMachineId, DISPATCH_PROPERTYPUT, 0, false, VT_EMPTY, DISP_E_BADPARAMCOUNT},
      {"put of two values", kPartProgramId, DISPATCH_PROPERTYPUT, 2, false, VT_DISPATCH, DISP_E_BADPARAMCOUNT},
      {"a text for the machine", kParentMachineId, DISPATCH_PROPERTYPUT, 1, true, VT_BSTR, DISP_E_TYPEMISMATCH},
      {"Shutdown with an argument", kShutdownId, DISPATCH_METHOD, 1, false, VT_I4, DISP_E_BADPARAMCOUNT},
      {"Shutdown as a property", kShutdownId, DISPATCH_PROPERTYGET, 0, false, VT_EMPTY, DISP_E_MEMBERNOTFOUND},
      {"EventStatus read with an argument", kEventStatusId, DISPATCH_PROPERTYGET, 1, false, VT_I4,
       DISP_E_BADPARAMCOUNT},
      {"EventStatus put by reference", kEventStatusId, DISPATCH_PROPERTYPUTREF, 1, true, VT_I4, DISP_E_MEMBERNOTFOUND},
  };
  for (const InvokeCase& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT values[2] = {Variant(c.vt), Variant(c.vt)};
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{values, c.namedPut ? &named : nullptr, c.args, c.namedPut ? 1u : 0u};
    VARIANT result = Variant(VT_EMPTY);
    UINT argError = 5;
    EXPECT_EQ(sink->Invoke(c.id, IID_NULL, 0, c.flags, &params, &result, nullptr, &argError), c.expected);
    EXPECT_EQ(argError, c.expected == DISP_E_TYPEMISMATCH ? 0u : 5u);
  }
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(sink->Invoke(kShutdownId, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  // The count is read only where it can be reported.
  ASSERT_EQ(sink->put_ParentMachine(static_cast<IInteractive*>(machine.get())), S_OK);
  ASSERT_EQ(sink->put_PartProgram(program.get()), S_OK);
  EventArgs args;
  program->Fire(kWriteCncVarEvent, args.Real(1).Long(1));
  EXPECT_EQ(Call(kEventStatusId, DISPATCH_PROPERTYGET, nullptr), E_POINTER);
  EXPECT_EQ(EventStatus(), 1);
  // Another named argument than the put value.
  VARIANT value = Object(static_cast<IDispatch*>(program.get()), VT_DISPATCH);
  DISPID other = 0;
  DISPPARAMS wrongName{&value, &other, 1, 1};
  EXPECT_EQ(sink->Invoke(kPartProgramId, IID_NULL, 0, DISPATCH_PROPERTYPUT, &wrongName, nullptr, nullptr, nullptr),
            DISP_E_NONAMEDARGS);
}

}  // namespace
