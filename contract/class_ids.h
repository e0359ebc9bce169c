// The class identifiers of the type library; the declarations are the public
// header kolvane/class_ids.h.
#pragma once

#include "platform/com.h"  // first: on Windows it prepares the system's headers
#include "kolvane/class_ids.h"
