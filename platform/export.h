// Marks the functions that the library exports (its binary interface).
#pragma once

#ifdef _WIN32
#define KOLVANE_EXPORT
#else
#define KOLVANE_EXPORT __attribute__((visibility("default")))
#endif
