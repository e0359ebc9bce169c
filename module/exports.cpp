// The functions that the library exports: the module entry points of an in-process
// server, and (in platform/) the string functions and the message handler.
// On POSIX the declarations are the public header kolvane/exports.h, so that what
// hosts are told and what the library defines cannot differ.
#include "module/module.h"
#include "platform/com.h"
#include "platform/dynamic_library.h"
#include "platform/export.h"
#include "platform/text.h"
#include "platform/user_message.h"
#include "scripting/host_strings.h"
#include "kolvane/exports.h"

using namespace kolvane;

extern "C" {

KOLVANE_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(platform::ClassIdArgument clsid,
                                                        platform::InterfaceIdArgument iid, void** out) {
  const CLSID* classId = platform::GuidAddress(clsid);
  const IID* interfaceId = platform::GuidAddress(iid);
  if (classId == nullptr || interfaceId == nullptr) return E_INVALIDARG;
  return module::GetClassObject(*classId, *interfaceId, out);
}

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
