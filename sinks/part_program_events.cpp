#include "sinks/part_program_events.h"


#include "sinks/dispatch_arguments.h"

namespace kolvane::sinks {

namespace {

enum class ArgumentKind { kText, kDouble, kInt32, kDoubleTarget };

struct EventSignature {
  DISPID id;
  std::span<const ArgumentKind> arguments;  // in declared order
};

using enum ArgumentKind;
constexpr ArgumentKind kWorkOffsetArguments[] = {kText, kText, kText, kDouble, kDouble, kDouble, kDouble, kDouble, kDouble};
constexpr ArgumentKind kToolOffsetArguments[] = {kText, kText, kText, kDouble, kDouble};
constexpr ArgumentKind kWriteArguments[] = {kDouble, kInt32};
constexpr ArgumentKind kReadArguments[] = {kDoubleTarget, kInt32};

constexpr EventSignature kEvents[] = {
    {kUpdateWorkOffsetEvent, kWorkOffsetArguments},
    {kUpdateToolOffsetEvent, kToolOffsetArguments},
    {kWriteCncVarEvent, kWriteArguments},
    {kReadCncVarEvent, kReadArguments},
};

const EventSignature* FindEvent(DISPID id) {
  for (const EventSignature& event : kEvents)
    if (event.id == id) return &event;
  return nullptr;
}

// Reads the arguments of signature from params into *event. On a mismatch returns
// the error of IDispatch::Invoke and, for a bad type, the argument's index in
// *argError.
HRESULT ReadEvent(const EventSignature& signature, const DISPPARAMS* params, PartProgramEvent* event,
                  UINT* argError) {
  const UINT count = params != nullptr ? params->cArgs : 0;
  if (params != nullptr && params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (count != signature.arguments.size()) return DISP_E_BADPARAMCOUNT;
  if (count != 0 && params->rgvarg == nullptr) return E_INVALIDARG;
  event->id = signature.id;
  UINT position = 0, texts = 0, values = 0;
  for (ArgumentKind kind : signature.arguments) {
    const VARIANT& argument = *DispatchArgument(params, position);
    bool read = false;
    switch (kind) {
      case kText:
        read = ReadText(argument, &event->texts[texts++]);
        break;
      case kDouble:
        read = ReadDouble(argument, &event->values[values++]);
        break;
      case kInt32:
        read = ReadInt32(argument, &event->index);
        break;
      case kDoubleTarget:
        read = ReadDoubleTarget(argument, &event->target);
        break;
    }
    if (!read) {
      if (argError != nullptr) *argError = DispatchArgumentIndex(*params, position);
      return DISP_E_TYPEMISMATCH;
    }
    ++position;
  }
  return S_OK;
}

}  // namespace

std::span<const platform::InterfaceEntry> CPartProgramEvents::Interfaces() {
  static constexpr platform::InterfaceEntry table[] = {
      KV_INTERFACE(CPartProgramEvents, IDispatch),
      KV_INTERFACE(CPartProgramEvents, IPartProgramEvents),
  };
  return table;
}

HRESULT CPartProgramEvents::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CPartProgramEvents::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT CPartProgramEvents::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  if (count != 0 && (names == nullptr || ids == nullptr)) return E_POINTER;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return count != 0 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT CPartProgramEvents::Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argError) {
  if (result != nullptr) VariantInit(result);  // events have no result
  const EventSignature* signature = FindEvent(member);
  if (signature == nullptr) return S_OK;
  PartProgramEvent event;
  HRESULT hr = ReadEvent(*signature, params, &event, argError);
  if (FAILED(hr)) return hr;
  // Held across the call: the connection point may let this object go, and the
  // host may release the sink, while a forwarded call waits on the machine.
  platform::ComPtr<IDispatch> self(this);
  PartProgramEventTarget* target = target_.load();
  if (target == nullptr) return S_OK;  // the sink has closed the connection
  platform::ComPtr<IUnknown> holdTarget(target->EventTargetIdentity());
  target->OnPartProgramEvent(event);
  return S_OK;
}

}  // namespace kolvane::sinks
