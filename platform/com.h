// COM's basic types for the library.
//
// On Windows these are the system's own. On POSIX the library carries the same
// binary interface itself, declared in the public header include/kolvane/com.h
// (which hosts include as <kolvane/com.h>): the Windows sizes and layouts for the
// 64-bit ABI, the Windows error codes, and interfaces that are classes with only pure
// virtual members. GUID references (REFIID, REFCLSID) are passed as addresses.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
// windows.h keeps "near" and "far" as empty macros from 16-bit days; they would
// swallow any name of the library spelt so. (The system's headers use NEAR/FAR.)
#undef near
#undef far
#endif

// The types of the binary interface, which hosts get from the public headers.
#include "kolvane/com.h"

#ifndef _WIN32
// What the library needs of COM beyond the binary interface: the error codes of
// registration and class lookup, and the initialisation of a VARIANT.
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT TYPE_E_REGISTRYACCESS = static_cast<HRESULT>(0x8002801Cu);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = static_cast<HRESULT>(0x8002801Du);

inline void VariantInit(VARIANT* value) { std::memset(value, 0, sizeof *value); }  // VT_EMPTY
#endif  // _WIN32

namespace kolvane::platform {

// How DllGetClassObject takes its class and interface: by reference, as objbase.h
// declares it, on Windows; by address, as kolvane/exports.h declares it, elsewhere.
// GuidAddress gives the address either way (null when a host passed none).
#ifdef _WIN32
using ClassIdArgument = REFCLSID;
using InterfaceIdArgument = REFIID;
#else
using ClassIdArgument = const CLSID*;
using InterfaceIdArgument = const IID*;
#endif
inline const GUID* GuidAddress(const GUID& guid) { return &guid; }
inline const GUID* GuidAddress(const GUID* guid) { return guid; }

}  // namespace kolvane::platform
