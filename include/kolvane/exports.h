// Kolvane public header: the functions libkolvane.so exports on Linux and other
// POSIX systems, with C linkage. A host that links the library calls them directly;
// one that loads it at run time finds them by these names (dlsym).
//
// On Windows kolvane.dll is a COM in-process server: the host creates its objects
// with CoCreateInstance after registration (regsvr32), and the DLL exports only the
// four Dll* entry points that COM itself calls.
#pragma once

#include "com.h"

#ifndef _WIN32
extern "C" {

// The class object (IClassFactory) of a class of <kolvane/class_ids.h>, as
// interface iid. CLASS_E_CLASSNOTAVAILABLE for a class the library does not create,
// E_INVALIDARG for a null identifier.
HRESULT STDAPICALLTYPE DllGetClassObject(const CLSID* clsid, const IID* iid, void** out);
// S_OK when no object the library created is alive and no server lock is held.
HRESULT STDAPICALLTYPE DllCanUnloadNow(void);
// Writes (or removes) the classes' registration in the library's own registry file
// (the Windows registry layout; for tools that show what Windows would register).
HRESULT STDAPICALLTYPE DllRegisterServer(void);
HRESULT STDAPICALLTYPE DllUnregisterServer(void);

// Where the library shows a message that Windows shows in a modal message box (a
// settings-file error, a Tcl script error): the text and its caption, zero-terminated
// UTF-16, and the context given with the handler.
typedef void (*KolvaneMessageHandler)(const char16_t* text, const char16_t* caption, void* context);
// Installs handler for every later message; a null handler restores the default,
// which writes one line to standard error.
void KolvaneSetMessageHandler(KolvaneMessageHandler handler, void* context);
// Registers the text of one of the host's string resources by its resource number
// (the texts the probing-macro scripts receive); a null text forgets them all.
void KolvaneSetHostString(uint32_t id, const char16_t* text);

}  // extern "C"
#endif
