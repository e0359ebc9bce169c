#include "sinks/prog_sink.h"

#include <new>
#include <utility>

#include "platform/type_library.h"
#include "sinks/dispatch_arguments.h"

namespace kolvane::sinks {

namespace {

using platform::ComPtr;

struct MemberName {
  std::u16string_view name;
  DISPID id;
};

constexpr MemberName kMembers[] = {
    {u"PartProgram", kPartProgramId},
    {u"Shutdown", kShutdownId},
    {u"ParentMachine", kParentMachineId},
    {u"EventStatus", kEventStatusId},
};

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Automation names compare without regard to case.
DISPID FindMember(const OLECHAR* name) {
  for (const MemberName& member : kMembers) {
    size_t i = 0;
    while (i < member.name.size() && name[i] != 0 &&
           LowerAscii(static_cast<char16_t>(name[i])) == LowerAscii(member.name[i]))
      ++i;
    if (i == member.name.size() && name[i] == 0) return member.id;
  }
  return DISPID_UNKNOWN;
}

// A property put carries exactly one value, named DISPID_PROPERTYPUT or not named.
HRESULT CheckPutArguments(const DISPPARAMS* params) {
  if (params == nullptr || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
  if (params->rgvarg == nullptr) return E_INVALIDARG;
  if (params->cNamedArgs == 0) return S_OK;
  if (params->cNamedArgs == 1 && params->rgdispidNamedArgs != nullptr &&
      params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT)
    return S_OK;
  return DISP_E_NONAMEDARGS;
}

bool HasNoArguments(const DISPPARAMS* params) { return params == nullptr || params->cArgs == 0; }

}  // namespace

std::span<const platform::InterfaceEntry> CProgSink::Interfaces() {
  static constexpr platform::InterfaceEntry table[] = {
      KV_INTERFACE(CProgSink, IProgSink),
      KV_INTERFACE_AS(CProgSink, IDispatch, IProgSink),
  };
  return table;
}

HRESULT CreateProgSink(IUnknown* outer, REFIID iid, void** out) {
  return platform::CreateNonAggregable<CProgSink>(outer, iid, out);
}

CProgSink::~CProgSink() { Disconnect(); }

// ---- the connection ----

HRESULT CProgSink::put_PartProgram(IDispatch* value) { return SetPartProgram(value); }

HRESULT CProgSink::SetPartProgram(IUnknown* value) {
  if (value == nullptr) return E_FAIL;
  ComPtr<IUnknown> program;
  if (FAILED(value->QueryInterface(IID_IPartProgram, program.out_void())) || !program) return E_FAIL;
  Disconnect();  // program holds the same object if it is handed over again
  partProgram_ = program;
  return Connect(program);
}

HRESULT CProgSink::Connect(const ComPtr<IUnknown>& program) {
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = program->QueryInterface(IID_IConnectionPointContainer, container.out_void());
  if (FAILED(hr)) return hr;
  if (!container) return E_NOINTERFACE;
  ComPtr<IConnectionPoint> point;
  hr = container->FindConnectionPoint(IID_IPartProgramEvents, point.out());
  if (FAILED(hr)) return hr;
  if (!point) return E_FAIL;
  auto* created = new (std::nothrow) platform::ComObject<CPartProgramEvents>(nullptr, this);
  if (created == nullptr) return E_OUTOFMEMORY;
  ComPtr<platform::ComObject<CPartProgramEvents>> events(created);
  DWORD cookie = 0;
  hr = point->Advise(static_cast<IDispatch*>(created), &cookie);
  if (FAILED(hr)) {
    created->Detach();  // inert, should the point have kept it all the same
    return hr;
  }
  connectionPoint_ = point;
  events_ = events;
  cookie_ = cookie;
  advised_ = true;
  return hr;
}

void CProgSink::Disconnect() {
  ComPtr<IUnknown> program = std::move(partProgram_);
  ComPtr<IConnectionPoint> point = std::move(connectionPoint_);
  ComPtr<platform::ComObject<CPartProgramEvents>> events = std::move(events_);
  const bool advised = std::exchange(advised_, false);
  const DWORD cookie = std::exchange(cookie_, 0);
  if (events) events->Detach();
  if (advised && point) point->Unadvise(cookie);
}

HRESULT CProgSink::Shutdown() {
  Disconnect();
  eventCount_.store(0);
  return S_OK;
}

// ---- the machine and the count ----

HRESULT CProgSink::put_ParentMachine(IUnknown* value) {
  if (value == nullptr) return E_POINTER;
  ComPtr<IUnknown> machine(value);
  parentMachine_ = machine;  // the machine before is released after the new one is held
  if (ComPtr<IController2> controller = machine.As<IController2>()) controller->ClearIndex();
  return S_OK;
}

HRESULT CProgSink::get_EventStatus(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = eventCount_.exchange(0);
  return S_OK;
}

HRESULT CProgSink::put_EventStatus(LONG value) {
  LONG count = eventCount_.load();
  while (count > 0 && !eventCount_.compare_exchange_weak(count, count - 1)) {
  }
  return S_OK;
}

void CProgSink::OnPartProgramEvent(const PartProgramEvent& event) {
  // Held for the call: the host may replace or drop the machine while it waits.
  ComPtr<IUnknown> machine = parentMachine_;
  if (!machine) return;
  ComPtr<IInteractive> interactive = machine.As<IInteractive>();
  if (!interactive) return;
  eventCount_.fetch_add(1);
  const BSTR* t = event.texts;
  const double* d = event.values;
  switch (event.id) {
    case kUpdateWorkOffsetEvent:
      interactive->UpdateWorkOffset(t[0], t[1], t[2], d[0], d[1], d[2], d[3], d[4], d[5]);
      break;
    case kUpdateToolOffsetEvent:
      interactive->UpdateToolOffset(t[0], t[1], t[2], /*dd=*/d[1], /*dl=*/d[0]);
      break;
    case kWriteCncVarEvent:
      interactive->WriteCncVar(event.index, d[0]);
      break;
    case kReadCncVarEvent:
      interactive->ReadCncVar(event.index, event.target);
      break;
  }
}

// ---- IDispatch ----

// The type information is that of the registered type library, so that clients
// which read it (a script's TypeName, member lists) see IProgSink; where the library
// is not registered there is none, and the names and calls below answer alone.
HRESULT CProgSink::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = platform::HasRegisteredTypeInfo(LIBID_KOLVANELib, IID_IProgSink) ? 1 : 0;
  return S_OK;
}

HRESULT CProgSink::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return SUCCEEDED(platform::LoadRegisteredTypeInfo(LIBID_KOLVANELib, IID_IProgSink, info)) ? S_OK
                                                                                           : DISP_E_BADINDEX;
}

HRESULT CProgSink::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  if (!IsEqualGUID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  if (names == nullptr || ids == nullptr || names[0] == nullptr) return E_POINTER;
  ids[0] = FindMember(names[0]);
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;  // the members take no named arguments
  return ids[0] != DISPID_UNKNOWN && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT CProgSink::Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                          EXCEPINFO* excep, UINT* argError) {
  if (!IsEqualGUID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  switch (member) {
    case kPartProgramId:
    case kParentMachineId: {
      if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) == 0) return DISP_E_MEMBERNOTFOUND;
      HRESULT hr = CheckPutArguments(params);
      if (FAILED(hr)) return hr;
      IUnknown* object = nullptr;
      if (!ReadObject(*DispatchArgument(params, 0), &object)) {
        if (argError != nullptr) *argError = 0;
        return DISP_E_TYPEMISMATCH;
      }
      return member == kPartProgramId ? SetPartProgram(object) : put_ParentMachine(object);
    }
    case kShutdownId:
      if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
      if (!HasNoArguments(params)) return DISP_E_BADPARAMCOUNT;
      return Shutdown();
    case kEventStatusId:
      if ((flags & DISPATCH_PROPERTYGET) != 0) {
        if (!HasNoArguments(params)) return DISP_E_BADPARAMCOUNT;
        if (result == nullptr) return E_POINTER;  // nowhere to report: the count is kept
        LONG count = 0;
        HRESULT hr = get_EventStatus(&count);
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = count;
        return hr;
      }
      if ((flags & DISPATCH_PROPERTYPUT) != 0) {
        HRESULT hr = CheckPutArguments(params);
        return FAILED(hr) ? hr : put_EventStatus(0);  // the setter ignores its value, of whatever type
      }
      return DISP_E_MEMBERNOTFOUND;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace kolvane::sinks
