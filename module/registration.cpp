// Self-registration: the registration script of every class of the table, written
// once as data, then the type library.
//
// For class X with description D and class id C, a script writes (relative to
// HKEY_CLASSES_ROOT):
//   Kolvane.X.1            @=D, CLSID\@=C
//   Kolvane.X              @=D, CLSID\@=C, CurVer\@=Kolvane.X.1
//   CLSID\C                @=D, ProgID\@=Kolvane.X.1, VersionIndependentProgID\@=Kolvane.X,
//                          InprocServer32\@=%MODULE% ThreadingModel=Apartment,
//                          TypeLib\@=LIBID, [Programmable]
// The CLSID\C key is removed and written anew on every registration, so that
// registering twice leaves one set of keys; the CLSID key itself is never removed.
#include "module/class_table.h"
#include "contract/interfaces.h"
#include "module/module.h"
#include "platform/guid.h"
#include "platform/type_library.h"

namespace kolvane::module {

namespace {

using platform::Registry;

std::u16string ProgId(const ClassEntry& e) { return u"Kolvane." + std::u16string(e.name); }

HRESULT RunScript(Registry& reg, const ClassEntry& e, const std::u16string& modulePath) {
  const std::u16string clsid = platform::FormatGuid(*e.clsid);
  const std::u16string description(e.description);
  const std::u16string progId = ProgId(e);
  const std::u16string versioned = progId + u".1";
  const std::u16string clsidKey = u"CLSID\\" + clsid;
  struct Write {
    std::u16string key, name, value;
  };
  const Write writes[] = {
      {versioned, u"", description},
      {versioned + u"\\CLSID", u"", clsid},
      {progId, u"", description},
      {progId + u"\\CLSID", u"", clsid},
      {progId + u"\\CurVer", u"", versioned},
      {clsidKey, u"", description},
      {clsidKey + u"\\ProgID", u"", versioned},
      {clsidKey + u"\\VersionIndependentProgID", u"", progId},
      {clsidKey + u"\\InprocServer32", u"", modulePath},
      {clsidKey + u"\\InprocServer32", u"ThreadingModel", u"Apartment"},
      {clsidKey + u"\\TypeLib", u"", platform::FormatGuid(LIBID_KOLVANELib)},
  };
  HRESULT hr = reg.DeleteTree(clsidKey);
  if (FAILED(hr)) return hr;
  for (const Write& w : writes) {
    hr = reg.SetValue(w.key, w.name, w.value);
    if (FAILED(hr)) return hr;
  }
  if (e.programmable) {
    hr = reg.CreateKey(clsidKey + u"\\Programmable");
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT RemoveScript(Registry& reg, const ClassEntry& e) {
  const std::u16string progId = ProgId(e);
  for (const std::u16string& key : {progId + u".1", progId, u"CLSID\\" + platform::FormatGuid(*e.clsid)}) {
    HRESULT hr = reg.DeleteTree(key);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT RegisterServer(Registry& registry, const std::u16string& modulePath) {
  for (const ClassEntry& entry : ClassTable()) {
    HRESULT hr = RunScript(registry, entry, modulePath);
    if (FAILED(hr)) return hr;
  }
  // The component categories of every class are empty: nothing to register.
  HRESULT hr = platform::RegisterTypeLibrary(registry, LIBID_KOLVANELib, modulePath);
  if (FAILED(hr)) return hr;
  return registry.Commit();
}

HRESULT UnregisterServer(Registry& registry) {
  for (const ClassEntry& entry : ClassTable()) {
    HRESULT hr = RemoveScript(registry, entry);
    if (FAILED(hr)) return hr;
  }
  HRESULT hr = platform::UnregisterTypeLibrary(registry, LIBID_KOLVANELib);
  if (FAILED(hr)) return hr;
  return registry.Commit();
}

}  // namespace kolvane::module
