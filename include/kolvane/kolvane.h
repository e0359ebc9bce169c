// Kolvane public header: everything a host needs to call the library through its
// binary interface, in one include. Compiles on its own in C++17 and later.
//
//   #include <kolvane/kolvane.h>
//
// Find the library with CMake (find_package(Kolvane 1.0 CONFIG), target
// Kolvane::kolvane) or pkg-config (pkg-config --cflags --libs kolvane).
#pragma once

#include "bstr.h"
#include "class_ids.h"
#include "com.h"
#include "exports.h"
#include "interfaces.h"
