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

}  // namespace kolvane::platform
