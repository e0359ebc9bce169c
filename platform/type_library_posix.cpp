#ifndef _WIN32
#include "platform/guid.h"
#include "platform/type_library.h"

namespace kolvane::platform {

namespace {

std::u16string TypeLibKey(REFGUID libid) { return u"TypeLib\\" + FormatGuid(libid); }

}  // namespace

HRESULT RegisterTypeLibrary(Registry& registry, REFGUID libid, const std::u16string& modulePath) {
  const std::u16string version = TypeLibKey(libid) + u"\\1.0";
  std::u16string directory = modulePath.substr(0, modulePath.find_last_of(u'/') == std::u16string::npos
                                                        ? 0
                                                        : modulePath.find_last_of(u'/'));
  struct Write {
    std::u16string key, value;
  } writes[] = {
      {version, u"Kolvane 1.0 Type Library"},
      {version + u"\\0\\posix", modulePath},
      {version + u"\\FLAGS", u"0"},
      {version + u"\\HELPDIR", directory},
  };
  HRESULT hr = registry.DeleteTree(TypeLibKey(libid));
  for (const Write& w : writes) {
    if (FAILED(hr)) return hr;
    hr = registry.SetValue(w.key, u"", w.value);
  }
  return hr;
}

HRESULT UnregisterTypeLibrary(Registry& registry, REFGUID libid) { return registry.DeleteTree(TypeLibKey(libid)); }

HRESULT LoadRegisteredTypeInfo(REFGUID, REFGUID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  return TYPE_E_LIBNOTREGISTERED;
}

bool HasRegisteredTypeInfo(REFGUID, REFGUID) { return false; }

}  // namespace kolvane::platform
#endif
