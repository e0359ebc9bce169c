// Registration of the type library embedded in the module. On Windows this is the
// system's RegisterTypeLib of resource 1 of type "TYPELIB"; on POSIX, where there is
// no type library loader, the same keys are written to the registry so that tools
// find the library by its LIBID.
#pragma once

#include <string>

#include "platform/registry.h"

namespace kolvane::platform {

HRESULT RegisterTypeLibrary(Registry& registry, const std::u16string& modulePath);
HRESULT UnregisterTypeLibrary(Registry& registry);

}  // namespace kolvane::platform
