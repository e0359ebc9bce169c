# Cross compilation for 64-bit Windows with the mingw-w64 toolchain of Debian
# (g++-mingw-w64-x86-64, mingw-w64-tools).
#
# The "-posix" compilers are used because the default thread model of the toolchain
# has no std::thread. Everything is linked statically, so kolvane.dll and the test
# programs need no runtime DLL of the compiler (libstdc++, libgcc, winpthread).
# Programs built here run on the build machine through Wine, which is what ctest
# and the build-time test discovery use as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KOLVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOLVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOLVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KOLVANE_MINGW_TRIPLE}-windres)
set(KOLVANE_WIDL ${KOLVANE_MINGW_TRIPLE}-widl CACHE STRING "IDL compiler of the cross toolchain")

# Libraries, headers and packages come from the cross toolchain's root (plus any
# prefix the caller appends, such as a cross-built GoogleTest); programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KOLVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

find_program(KOLVANE_WINE NAMES wine wine64)
if(KOLVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KOLVANE_WINE})
endif()
