// Reading the arguments of an IDispatch::Invoke call. The caller places them in
// DISPPARAMS in reverse: the first declared argument is the last element of
// rgvarg. Each reader takes a value of its own type only, directly or by reference
// (VT_BYREF with the type, or VT_BYREF | VT_VARIANT naming a VARIANT that holds
// it), and converts nothing: another type, or a null reference, is a mismatch.
#pragma once

#include <cstdint>

#include "platform/com.h"

namespace kolvane::sinks {

// The argument in declared position `position` (0 is the first); nullptr when the
// call has fewer arguments. A null params is a call without arguments.
VARIANT* DispatchArgument(const DISPPARAMS* params, UINT position);

// The index in rgvarg of the argument in declared position `position`, as
// IDispatch::Invoke reports a bad argument through its puArgErr.
UINT DispatchArgumentIndex(const DISPPARAMS& params, UINT position);

// VT_BSTR: the caller's string (not copied; valid for the call).
bool ReadText(const VARIANT& argument, BSTR* out);
// VT_R8.
bool ReadDouble(const VARIANT& argument, double* out);
// A 32-bit signed integer: VT_I4 or VT_INT.
bool ReadInt32(const VARIANT& argument, int32_t* out);
// A place the callee writes a double to: VT_BYREF | VT_R8 with a non-null
// pointer, or VT_BYREF | VT_VARIANT naming a VARIANT of type VT_R8 (its value is
// written) or VT_BYREF | VT_R8. A double by value has nowhere to write: mismatch.
bool ReadDoubleTarget(const VARIANT& argument, double** out);
// VT_DISPATCH or VT_UNKNOWN: the caller's pointer, not counted (null stands for
// the empty object, as "Nothing" is passed).
bool ReadObject(const VARIANT& argument, IUnknown** out);

}  // namespace kolvane::sinks
