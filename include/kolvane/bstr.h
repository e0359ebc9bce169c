// Kolvane public header: the string functions of the binary interface.
//
// Every string that crosses the interfaces is a BSTR. Strings a host passes in stay
// the host's; every string the library hands out is new and the host frees it with
// SysFreeString. On Windows these are the system's own functions (<oleauto.h>); on
// Linux and other POSIX systems libkolvane.so exports them, with the Windows memory
// layout: a 32-bit byte length right before the zero-terminated UTF-16 text.
#pragma once

#include "com.h"

#ifndef _WIN32
extern "C" {
// A new BSTR holding the zero-terminated text; null for a null text or when memory
// runs out.
char16_t* SysAllocString(const char16_t* text);
// A new BSTR of length UTF-16 units copied from text (zeros when text is null).
char16_t* SysAllocStringLen(const char16_t* text, uint32_t length);
// Frees a BSTR; a null BSTR is ignored.
void SysFreeString(char16_t* text);
// The length in UTF-16 units; 0 for a null BSTR.
uint32_t SysStringLen(const char16_t* text);
}
#endif
