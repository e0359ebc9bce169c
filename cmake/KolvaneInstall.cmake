# What `cmake --install` puts below the prefix, and the Debian package made from it
# with `cpack -G DEB`. Every path is relative to the prefix (GNUInstallDirs), and
# the package files find the rest from where they lie, so an installed tree may be
# moved as a whole:
#
#   bin/kolvane                                the command-line tool
#   lib/libkolvane.so.1.0 (.so.1, .so)         the library, soname libkolvane.so.1
#   lib/kolvane/libkolvane_focas_sim.so        the simulated FOCAS controller
#   include/kolvane/*.h                        the public headers
#   lib/cmake/Kolvane/                         find_package(Kolvane 1.0 CONFIG): Kolvane::kolvane
#   lib/pkgconfig/kolvane.pc                   pkg-config --cflags --libs kolvane
#   share/kolvane/examples/                    the measurement plans, their parts and the example host
include(CMakePackageConfigHelpers)

set(KOLVANE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kolvane)
set(KOLVANE_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/kolvane)
set(KOLVANE_FOCAS_SIMULATOR_FILE
  ${CMAKE_SHARED_LIBRARY_PREFIX}kolvane_focas_sim${CMAKE_SHARED_LIBRARY_SUFFIX})

target_include_directories(kolvane INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(kolvane INTERFACE cxx_std_17)

install(TARGETS kolvane EXPORT KolvaneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kolvane_focas_sim
  LIBRARY DESTINATION ${KOLVANE_INSTALL_PLUGINDIR}
  RUNTIME DESTINATION ${KOLVANE_INSTALL_PLUGINDIR})
list(TRANSFORM KOLVANE_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/include/ OUTPUT_VARIABLE kolvane_headers)
install(FILES ${kolvane_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kolvane)
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md ${PROJECT_SOURCE_DIR}/examples/bore.json
  ${PROJECT_SOURCE_DIR}/examples/plane.json ${PROJECT_SOURCE_DIR}/examples/rotary.json
  ${PROJECT_SOURCE_DIR}/examples/bore.part.json ${PROJECT_SOURCE_DIR}/examples/plane.part.json
  ${PROJECT_SOURCE_DIR}/examples/rotary.part.json ${PROJECT_SOURCE_DIR}/examples/bore.nc
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kolvane/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/host/CMakeLists.txt ${PROJECT_SOURCE_DIR}/examples/host/host.cpp
  ${PROJECT_SOURCE_DIR}/examples/host/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kolvane/examples/host)

# The CMake package.
install(EXPORT KolvaneTargets NAMESPACE Kolvane:: DESTINATION ${KOLVANE_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KolvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/KolvaneConfig.cmake
  INSTALL_DESTINATION ${KOLVANE_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_BINDIR KOLVANE_INSTALL_PLUGINDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/KolvaneConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/KolvaneConfig.cmake
  ${PROJECT_BINARY_DIR}/package/KolvaneConfigVersion.cmake
  DESTINATION ${KOLVANE_INSTALL_CMAKEDIR})

# The pkg-config file: its prefix is found from the file's own directory.
file(RELATIVE_PATH KOLVANE_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" KOLVANE_PC_TO_PREFIX "${KOLVANE_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/kolvane.pc.in ${PROJECT_BINARY_DIR}/package/kolvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/kolvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Debian package: `cpack -G DEB` in the build directory writes
# kolvane_<version>_<arch>.deb for the prefix /usr. Its dependencies are those of
# the installed programs (dpkg-shlibdeps: the C and C++ run-time libraries) and the
# Tcl run-time library, which the library loads at run time.
set(CPACK_PACKAGE_NAME kolvane)
set(CPACK_PACKAGE_VENDOR "Kolvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "part programs for CNC touch-probe measurement")
set(CPACK_PACKAGE_DESCRIPTION
  "Kolvane is the library that a coordinate-measuring host loads to measure parts on CNC machine tools with a \
touch probe: it turns measuring steps into part programs in each machine's CNC dialect, writes the probing \
support macros, keeps the machine definitions, pushes offset corrections to live machines and drives online \
probing. The package holds libkolvane.so with its public headers, CMake package and pkg-config file, the \
kolvane command-line tool, the simulated FOCAS controller and the examples.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kolvane developers <kolvane@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtcl8.6")
include(CPack)
