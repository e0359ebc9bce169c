// The functions that the library exports: the module entry points of an in-process
// server, and (in platform/) the string functions and the message handler.
// On POSIX the declarations are the public header kolvane/exports.h, so that what
// hosts are told and what the library defines cannot differ.
#include "module/module.h"
#include "platform/dynamic_library.h"
#include "platform/export.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "scripting/host_strings.h"
#include "kolvane/exports.h"

using namespace kolvane;

extern "C" {

#ifdef _WIN32
// COM calls the entry point with references, as objbase.h declares it.
KOLVANE_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return module::GetClassObject(clsid, iid, out);
}
#else
KOLVANE_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
  if (clsid == nullptr || iid == nullptr) return E_INVALIDARG;
  return module::GetClassObject(*clsid, *iid, out);
}
#endif

KOLVANE_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow() { return module::CanUnloadNow(); }

KOLVANE_EXPORT HRESULT STDAPICALLTYPE DllRegisterServer() {
  auto registry = platform::OpenRegistry();
  return module::RegisterServer(*registry, platform::FromUtf8(platform::ModulePath()));
}

KOLVANE_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServer() {
  auto registry = platform::OpenRegistry();
  return module::UnregisterServer(*registry);
}

// Replaces the handler of user messages (nullptr restores the default one, which
// writes a line to standard error).
KOLVANE_EXPORT void KolvaneSetMessageHandler(platform::UserMessageHandler handler, void* context) {
  platform::SetUserMessageHandler(handler, context);
}

// Registers the text of one of the host's string resources (the texts that the
// probing-macro scripts receive, by their resource numbers); a null text forgets
// every registered text. Windows hosts carry them as resources of their module; a
// host on another system hands them over with this call.
KOLVANE_EXPORT void KolvaneSetHostString(uint32_t id, const char16_t* text) {
  if (text == nullptr) {
    scripting::ClearHostStrings();
    return;
  }
  scripting::SetHostString(id, text);
}

}  // extern "C"
