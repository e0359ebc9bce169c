#include "sinks/dispatch_arguments.h"

namespace kolvane::sinks {

namespace {

// The VARIANT that holds the value: the argument itself, or the one it names by
// reference (VT_BYREF | VT_VARIANT; never a further such reference). nullptr for a
// null reference.
const VARIANT* Holder(const VARIANT& argument) {
  if (argument.vt != (VT_BYREF | VT_VARIANT)) return &argument;
  const VARIANT* referred = argument.pvarVal;
  if (referred == nullptr || referred->vt == (VT_BYREF | VT_VARIANT)) return nullptr;
  return referred;
}

// Reads the value of type `type` that holder keeps directly (direct(holder)) or
// by a non-null reference (*byReference(holder)) into *out.
template <class T, class Direct, class ByReference>
bool ReadValue(const VARIANT& argument, VARTYPE type, Direct direct, ByReference byReference, T* out) {
  const VARIANT* holder = Holder(argument);
  if (holder == nullptr) return false;
  if (holder->vt == type) {
    *out = direct(*holder);
    return true;
  }
  if (holder->vt == (VT_BYREF | type) && byReference(*holder) != nullptr) {
    *out = *byReference(*holder);
    return true;
  }
  return false;
}

}  // namespace

VARIANT* DispatchArgument(const DISPPARAMS* params, UINT position) {
  if (params == nullptr || params->rgvarg == nullptr || position >= params->cArgs) return nullptr;
  return &params->rgvarg[DispatchArgumentIndex(*params, position)];
}

UINT DispatchArgumentIndex(const DISPPARAMS& params, UINT position) { return params.cArgs - 1 - position; }

bool ReadText(const VARIANT& argument, BSTR* out) {
  return ReadValue(argument, VT_BSTR, [](const VARIANT& v) { return v.bstrVal; },
                   [](const VARIANT& v) { return v.pbstrVal; }, out);
}

bool ReadDouble(const VARIANT& argument, double* out) {
  return ReadValue(argument, VT_R8, [](const VARIANT& v) { return v.dblVal; },
                   [](const VARIANT& v) { return v.pdblVal; }, out);
}

bool ReadInt32(const VARIANT& argument, int32_t* out) {
  LONG value = 0;
  INT other = 0;
  if (ReadValue(argument, VT_I4, [](const VARIANT& v) { return v.lVal; }, [](const VARIANT& v) { return v.plVal; },
                &value)) {
    *out = static_cast<int32_t>(value);
    return true;
  }
  if (ReadValue(argument, VT_INT, [](const VARIANT& v) { return v.intVal; },
                [](const VARIANT& v) { return v.pintVal; }, &other)) {
    *out = static_cast<int32_t>(other);
    return true;
  }
  return false;
}

bool ReadDoubleTarget(const VARIANT& argument, double** out) {
  const VARIANT* holder = Holder(argument);
  if (holder == nullptr) return false;
  double* target = nullptr;
  if (holder->vt == (VT_BYREF | VT_R8))
    target = holder->pdblVal;
  else if (holder != &argument && holder->vt == VT_R8)
    target = const_cast<double*>(&holder->dblVal);  // the caller's VARIANT, named by reference
  if (target == nullptr) return false;
  *out = target;
  return true;
}

bool ReadObject(const VARIANT& argument, IUnknown** out) {
  IDispatch* dispatch = nullptr;
  if (ReadValue(argument, VT_DISPATCH, [](const VARIANT& v) { return v.pdispVal; },
                [](const VARIANT& v) { return v.ppdispVal; }, &dispatch)) {
    *out = dispatch;
    return true;
  }
  return ReadValue(argument, VT_UNKNOWN, [](const VARIANT& v) { return v.punkVal; },
                   [](const VARIANT& v) { return v.ppunkVal; }, out);
}

}  // namespace kolvane::sinks
