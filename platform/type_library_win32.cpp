// Registration of the type library embedded in the module (resource 1 of type
// "TYPELIB"). Against the system registry the system does it: LoadTypeLibEx reads
// the library from the module file and RegisterTypeLib writes its keys (the
// library, its path for win64, its help directory and the interfaces that the
// automation marshaller serves). Against any other registry (a registry file of a
// tool or a test) the library's own keys are written the same way as on POSIX.
#ifdef _WIN32
#include "platform/guid.h"
#include "platform/system_registry_win32.h"
#include "platform/type_library.h"
#include "platform/windows_text.h"

namespace kolvane::platform {

namespace {

constexpr WORD kMajor = 1, kMinor = 0;

std::u16string TypeLibKey(REFGUID libid) { return u"TypeLib\\" + FormatGuid(libid); }

std::u16string DirectoryOf(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

HRESULT WriteKeys(Registry& registry, REFGUID libid, const std::u16string& modulePath) {
  const std::u16string version = TypeLibKey(libid) + u"\\1.0";
  struct Write {
    std::u16string key, value;
  } writes[] = {
      {version, u"Kolvane 1.0 Type Library"},
      {version + u"\\0\\win64", modulePath},
      {version + u"\\FLAGS", u"0"},
      {version + u"\\HELPDIR", DirectoryOf(modulePath)},
  };
  HRESULT hr = registry.DeleteTree(TypeLibKey(libid));
  for (const Write& w : writes) {
    if (FAILED(hr)) return hr;
    hr = registry.SetValue(w.key, u"", w.value);
  }
  return hr;
}

}  // namespace

HRESULT RegisterTypeLibrary(Registry& registry, REFGUID libid, const std::u16string& modulePath) {
  if (dynamic_cast<SystemRegistry*>(&registry) == nullptr) return WriteKeys(registry, libid, modulePath);
  std::wstring path = Wide(modulePath);
  std::wstring helpDir = Wide(DirectoryOf(modulePath));
  ITypeLib* library = nullptr;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(hr)) return hr;
  hr = RegisterTypeLib(library, path.data(), helpDir.empty() ? nullptr : helpDir.data());
  library->Release();
  return hr;
}

HRESULT UnregisterTypeLibrary(Registry& registry, REFGUID libid) {
  if (dynamic_cast<SystemRegistry*>(&registry) == nullptr) return registry.DeleteTree(TypeLibKey(libid));
  // A library that is not registered (any more) is what unregistration wants; the
  // system would report that as a failure.
  if (!registry.KeyExists(TypeLibKey(libid) + u"\\1.0")) return S_OK;
  HRESULT hr = UnRegisterTypeLib(libid, kMajor, kMinor, LOCALE_NEUTRAL, SYS_WIN64);
  return hr == TYPE_E_LIBNOTREGISTERED ? S_OK : hr;
}

HRESULT LoadRegisteredTypeInfo(REFGUID libid, REFGUID guid, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  ITypeLib* library = nullptr;
  HRESULT hr = LoadRegTypeLib(libid, kMajor, kMinor, LOCALE_NEUTRAL, &library);
  if (FAILED(hr)) return hr;
  hr = library->GetTypeInfoOfGuid(guid, info);
  library->Release();
  if (FAILED(hr)) *info = nullptr;
  return hr;
}

bool HasRegisteredTypeInfo(REFGUID libid, REFGUID guid) {
  ITypeInfo* info = nullptr;
  if (FAILED(LoadRegisteredTypeInfo(libid, guid, &info))) return false;
  info->Release();
  return true;
}

}  // namespace kolvane::platform
#endif
