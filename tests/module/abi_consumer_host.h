// What a host writes from the binary interface alone: the COM types, the
// interfaces it calls, and a loader for the library (libkolvane.so with dlopen on
// POSIX, kolvane.dll with LoadLibraryW on Windows, where the BSTR functions come
// from the system's OLE automation library). Nothing here comes from the library's
// own headers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/host_loader.h"

namespace host {

using HRESULT = int32_t;
struct GUID {
  uint32_t Data1;
  uint16_t Data2, Data3;
  uint8_t Data4[8];
};
constexpr HRESULT S_OK = 0, S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID CLSID_Generic = {0xA47C75C8, 0x7F4C, 0x4BA9, {0x8D, 0x41, 0xFE, 0xEE, 0x5B, 0x81, 0xEC, 0xC6}};
constexpr GUID CLSID_MakeCtrlr = {0x421EFF90, 0xB131, 0x4E94, {0xAD, 0x98, 0x35, 0xF3, 0x11, 0x09, 0xE7, 0xFB}};
constexpr GUID CLSID_FocasTest = {0x09E1D452, 0x84C1, 0x4905, {0xA4, 0x8E, 0x14, 0x87, 0xB1, 0x10, 0xCE, 0x54}};
constexpr GUID CLSID_SiemensTcpClient = {0x30531411, 0x0372, 0x4758, {0xAB, 0xCC, 0x55, 0x9F, 0x97, 0xC9, 0xFE, 0x99}};
constexpr GUID CLSID_Focas15 = {0x55CFE6F2, 0xA1BE, 0x47A8, {0x9C, 0x3D, 0x28, 0xC2, 0x36, 0xD1, 0x99, 0xCC}};
constexpr GUID IID_IDefaultsId = {0xF117B6CB, 0x31E5, 0x4F5A, {0xB3, 0x3E, 0xA6, 0x97, 0xE0, 0x00, 0x16, 0xA5}};
constexpr GUID IID_IController2Id = {0xC33082CC, 0xBF9D, 0x41D1, {0xAA, 0xC7, 0x7C, 0xCF, 0xF3, 0xA9, 0xD0, 0x28}};
constexpr GUID IID_IControllerId = {0x2C239789, 0x7F52, 0x4243, {0xBF, 0x18, 0x03, 0xFF, 0x77, 0x65, 0xEA, 0x0D}};
constexpr GUID IID_IFocasId = {0xA63839C2, 0x5E07, 0x42EF, {0xA0, 0xA5, 0xB9, 0xFC, 0x83, 0x7B, 0x25, 0xB5}};
constexpr GUID CLSID_AppSink = {0xD800C4E4, 0x24CF, 0x4B84, {0xA0, 0x6C, 0xD1, 0xDE, 0x46, 0xB6, 0x3F, 0x10}};

struct IUnknown {
  virtual HRESULT QueryInterface(const GUID* iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
};
struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, const GUID* iid, void** out) = 0;
  virtual HRESULT LockServer(int32_t lock) = 0;
};

// The loaded library and its exports.
struct Library {
  void* handle = nullptr;
  HRESULT (*DllGetClassObject)(const GUID*, const GUID*, void**) = nullptr;
  HRESULT (*DllCanUnloadNow)() = nullptr;
  HRESULT (*DllRegisterServer)() = nullptr;
  HRESULT (*DllUnregisterServer)() = nullptr;
  char16_t* (*SysAllocString)(const char16_t*) = nullptr;
  char16_t* (*SysAllocStringLen)(const char16_t*, uint32_t) = nullptr;
  void (*SysFreeString)(char16_t*) = nullptr;
  uint32_t (*SysStringLen)(const char16_t*) = nullptr;

  bool Load(const char* path) {
    handle = host_loader::Load(path);
    void* strings = handle ? host_loader::StringLibrary(handle) : nullptr;
    if (!handle || !strings) return false;
    Bind(DllGetClassObject, handle, "DllGetClassObject");
    Bind(DllCanUnloadNow, handle, "DllCanUnloadNow");
    Bind(DllRegisterServer, handle, "DllRegisterServer");
    Bind(DllUnregisterServer, handle, "DllUnregisterServer");
    Bind(SysAllocString, strings, "SysAllocString");
    Bind(SysAllocStringLen, strings, "SysAllocStringLen");
    Bind(SysFreeString, strings, "SysFreeString");
    Bind(SysStringLen, strings, "SysStringLen");
    return DllGetClassObject && DllCanUnloadNow && DllRegisterServer && DllUnregisterServer && SysAllocString &&
           SysAllocStringLen && SysFreeString && SysStringLen;
  }
  template <class F>
  static void Bind(F& f, void* library, const char* name) {
    f = reinterpret_cast<F>(host_loader::Symbol(library, name));
  }

  // Creates an object by class id, as CoCreateInstance would.
  HRESULT Create(const GUID& clsid, const GUID& iid, void** out, IUnknown* outer = nullptr) {
    IClassFactory* factory = nullptr;
    HRESULT hr = DllGetClassObject(&clsid, &IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (hr != S_OK) return hr;
    hr = factory->CreateInstance(outer, &iid, out);
    factory->Release();
    return hr;
  }

  std::u16string Text(char16_t* bstr) {  // takes ownership
    std::u16string s(bstr ? bstr : u"", SysStringLen(bstr));
    SysFreeString(bstr);
    return s;
  }
};

}  // namespace host
