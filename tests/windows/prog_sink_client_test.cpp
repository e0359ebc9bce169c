// The ProgSink as a Windows host meets it: created by ProgID with CoCreateInstance,
// given a Generic machine created the same way and a part program of the host (the
// fake host of tests/sinks, on the system's COM), reached through the system's
// type-library dispatch as a late-bound client reaches a dual interface.
#include "com_client.h"

#include "machines/machine_definition.h"
#include "tests/sinks/fake_host.h"

using namespace com_client;
using fake_host::EventArgs;
using fake_host::FakePartProgram;

namespace {

constexpr DISPID kWriteCncVarEvent = 12;
constexpr DISPID kReadCncVarEvent = 13;
constexpr DISPID kShutdownId = 2;
constexpr DISPID kEventStatusId = 4;

// EventStatus read through the sink's own IDispatch::Invoke, without arguments.
HRESULT GetEventStatus(IDispatch* sink, VARIANT* result) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VariantInit(result);
  return sink->Invoke(kEventStatusId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result, nullptr,
                      nullptr);
}

template <class I>
I* Create(const wchar_t* progId, REFIID iid) {
  CLSID clsid;
  if (CLSIDFromProgID(progId, &clsid) != S_OK) return nullptr;
  I* object = nullptr;
  if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&object)) != S_OK)
    return nullptr;
  return object;
}

HRESULT CanUnloadNow() {
  HMODULE module = GetModuleHandleW(ModuleFile().c_str());
  if (module == nullptr) return E_FAIL;
  auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  return canUnload != nullptr ? canUnload() : E_FAIL;
}

// A call through the system's dispatch of the registered type library: what a
// late-bound client of the dual interface ends up calling in the vtable.
HRESULT TypeLibraryInvoke(IProgSink* sink, DISPID id, WORD flags, VARIANT* result) {
  ITypeLib* library = nullptr;
  HRESULT hr = LoadRegTypeLib(LIBID_KOLVANELib, 1, 0, LOCALE_NEUTRAL, &library);
  if (FAILED(hr)) return hr;
  ITypeInfo* info = nullptr;
  hr = library->GetTypeInfoOfGuid(IID_IProgSink, &info);
  library->Release();
  if (FAILED(hr)) return hr;
  // The dual interface's vtable part, which the system calls member by member.
  HREFTYPE vtable = 0;
  ITypeInfo* members = nullptr;
  if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &vtable)) && SUCCEEDED(info->GetRefTypeInfo(vtable, &members))) {
    info->Release();
    info = members;
  }
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  UINT argError = 0;
  hr = DispInvoke(sink, info, id, flags, &none, result, nullptr, &argError);
  info->Release();
  return hr;
}

TEST_F(ComClient, ProgSinkForwardsEventsToAGenericMachine) {
  const int live = fake_host::LiveObjects();
  IProgSink* sink = Create<IProgSink>(L"Kolvane.ProgSink", IID_IProgSink);
  ASSERT_NE(sink, nullptr);
  IController2* generic = Create<IController2>(L"Kolvane.Generic", IID_IController2);
  ASSERT_NE(generic, nullptr);
  kolvane::machines::MachineDefinition record;  // on the test channel
  ASSERT_EQ(generic->SetControllerClass(kolvane::machines::AddressOf(&record)), S_OK);
  FakePartProgram* program = FakePartProgram::Create();

  EXPECT_EQ(sink->put_ParentMachine(generic), S_OK);
  ASSERT_EQ(sink->put_PartProgram(program), S_OK);
  EXPECT_EQ(program->LiveSinks(), 1u);
  {
    EventArgs write;
    EXPECT_EQ(program->Fire(kWriteCncVarEvent, write.Real(2.5).Long(3)), S_OK);
    double value = 0;
    EventArgs read;
    EXPECT_EQ(program->Fire(kReadCncVarEvent, read.RealOut(&value).Long(3)), S_OK);
    EXPECT_EQ(value, 2.5);
  }
  VARIANT status;
  VariantInit(&status);
  EXPECT_EQ(TypeLibraryInvoke(sink, kEventStatusId, DISPATCH_PROPERTYGET, &status), S_OK);
  EXPECT_EQ(status.vt, VT_I4);
  EXPECT_EQ(status.lVal, 2);
  EXPECT_EQ(TypeLibraryInvoke(sink, kShutdownId, DISPATCH_METHOD, nullptr), S_OK);
  EXPECT_EQ(program->LiveSinks(), 0u);

  // Connected again and let go without Shutdown: the connection ends with the sink.
  ASSERT_EQ(sink->put_PartProgram(program), S_OK);
  EXPECT_EQ(S_FALSE, CanUnloadNow());
  EXPECT_EQ(sink->Release(), 0u);
  EXPECT_EQ(program->LiveSinks(), 0u);
  EXPECT_EQ(program->badUnadvises, 0);
  generic->Release();
  EXPECT_EQ(CanUnloadNow(), S_OK);
  program->Release();
  EXPECT_EQ(fake_host::LiveObjects(), live);
}

// The dual interface by name, through the sink's own IDispatch.
TEST_F(ComClient, ProgSinkAnswersItsNames) {
  IDispatch* sink = Create<IDispatch>(L"Kolvane.ProgSink.1", IID_IDispatch);
  ASSERT_NE(sink, nullptr);
  const wchar_t* names[] = {L"PartProgram", L"Shutdown", L"parentmachine", L"EVENTSTATUS"};
  for (DISPID expected = 1; expected <= 4; ++expected) {
    LPOLESTR name = const_cast<LPOLESTR>(names[expected - 1]);
    DISPID id = 0;
    EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, expected);
  }
  VARIANT result;
  EXPECT_EQ(GetEventStatus(sink, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 0);
  sink->Release();
}

// What clients that read type information see (a script's TypeName, the member lists
// of late-binding tools): IProgSink, described by the registered type library, whose
// names are the sink's own DISPIDs. Once the library is unregistered, a sink that
// still lives has no type information and goes on answering by itself.
TEST_F(ComClient, ProgSinkHandsOutTheRegisteredDescriptionOfIProgSink) {
  IDispatch* sink = Create<IDispatch>(L"Kolvane.ProgSink", IID_IDispatch);
  ASSERT_NE(sink, nullptr);
  UINT count = 0;
  EXPECT_EQ(sink->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(sink->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
  ASSERT_NE(info, nullptr);
  BSTR name = nullptr;
  EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_STREQ(name, L"IProgSink");
  SysFreeString(name);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, IID_IProgSink);
  info->ReleaseTypeAttr(attr);
  LPOLESTR member = const_cast<LPOLESTR>(L"EventStatus");
  DISPID id = 0;
  EXPECT_EQ(info->GetIDsOfNames(&member, 1, &id), S_OK);
  EXPECT_EQ(id, kEventStatusId);
  info->Release();
  info = reinterpret_cast<ITypeInfo*>(sink);  // must be cleared
  EXPECT_EQ(sink->GetTypeInfo(1, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX);
  EXPECT_EQ(info, nullptr);

  ASSERT_EQ(Regsvr32(true), 0);
  EXPECT_EQ(sink->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  info = reinterpret_cast<ITypeInfo*>(sink);
  EXPECT_EQ(sink->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX);
  EXPECT_EQ(info, nullptr);
  VARIANT result;
  EXPECT_EQ(GetEventStatus(sink, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  sink->Release();
}

}  // namespace
