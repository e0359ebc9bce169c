// Registration of the type library embedded in the module. On Windows this is the
// system's RegisterTypeLib of resource 1 of type "TYPELIB"; on POSIX, where there is
// no type library loader, the same keys are written to the registry so that tools
// find the library by its LIBID.
#pragma once

#include <string>

#include "platform/registry.h"

namespace kolvane::platform {

// libid names the library (the module's LIBID); the module passes it in, so that
// this layer knows nothing of the interfaces it describes.
HRESULT RegisterTypeLibrary(Registry& registry, REFGUID libid, const std::u16string& modulePath);
HRESULT UnregisterTypeLibrary(Registry& registry, REFGUID libid);

// The type information that the registered type library libid (version 1.0) holds
// for guid, as the system's loader reads it from the registered file: S_OK with
// *info, or the failure with *info null (TYPE_E_LIBNOTREGISTERED where the library
// is not registered, and always on POSIX, which has no type library loader).
HRESULT LoadRegisteredTypeInfo(REFGUID libid, REFGUID guid, ITypeInfo** info);
// Whether LoadRegisteredTypeInfo would give that type information now.
bool HasRegisteredTypeInfo(REFGUID libid, REFGUID guid);

}  // namespace kolvane::platform
