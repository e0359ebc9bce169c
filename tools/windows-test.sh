#!/usr/bin/env bash
# The Windows build and its tests, on this Linux machine: kolvane.dll and the test
# programs are cross-compiled with mingw-w64 and run under Wine.
#
#   bash tools/windows-test.sh
#
# As root it first installs what it needs from Debian's packages (otherwise it names
# them). It then cross-builds GoogleTest from the sources of Debian's googletest
# package, configures the Windows build in build-windows/ (KOLVANE_WINDOWS_BUILD_DIR
# overrides), builds kolvane.dll, the kolvane command and the test programs of the
# folders that run on Windows, makes a fresh Wine prefix in the build tree, runs
# those tests with ctest through Wine (the COM client among them registers
# kolvane.dll with regsvr32 and creates its objects by ProgID; tests that need a Tcl
# interpreter are skipped, as no tcl84.dll comes with the system's packages), and at
# the end stops the Wine server and removes the prefix (about 700 MB). The exit
# status is non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KOLVANE_WINDOWS_BUILD_DIR:-build-windows}
case $build in /*) ;; *) build=$root/$build ;; esac

# The test folders whose programs are part of the Windows run.
windows_test_dirs=(platform module machines generation dialects scripting interactive focas factory siemens_tcp sinks tools windows)

packages=(cmake ninja-build g++-mingw-w64-x86-64 mingw-w64-tools wine libwine-dev googletest tcl8.6-dev
          nlohmann-json3-dev libcli11-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The Windows build needs these Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

toolchain=$root/cmake/mingw-w64-x86_64.cmake
deps=$build/deps
mkdir -p "$build"

# GoogleTest for Windows, built once per build tree from Debian's sources.
if [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "== GoogleTest for Windows"
  cmake -S /usr/src/googletest -B "$build/deps-build/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" >/dev/null
  cmake --build "$build/deps-build/googletest" >/dev/null
  cmake --install "$build/deps-build/googletest" >/dev/null
fi

# The header-only packages of this machine serve the Windows build through a
# directory that holds their headers alone (the rest of /usr/include is Linux's).
mkdir -p "$deps/include" "$deps/lib/cmake/nlohmann_json" "$deps/lib/cmake/CLI11"
ln -sfn /usr/include/nlohmann "$deps/include/nlohmann"
ln -sfn /usr/include/CLI "$deps/include/CLI"
header_package() {  # name target version
  cat >"$deps/lib/cmake/$1/$1Config.cmake" <<CONFIG
if(NOT TARGET $2)
  add_library($2 INTERFACE IMPORTED)
  set_target_properties($2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$deps/include")
endif()
CONFIG
  cat >"$deps/lib/cmake/$1/$1ConfigVersion.cmake" <<CONFIG
set(PACKAGE_VERSION "$3")
if(PACKAGE_FIND_VERSION_MAJOR STREQUAL "" OR PACKAGE_FIND_VERSION_MAJOR EQUAL ${3%%.*})
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
CONFIG
}
header_package nlohmann_json nlohmann_json::nlohmann_json "$(dpkg-query -W -f='${Version}' nlohmann-json3-dev | cut -d- -f1)"
header_package CLI11 CLI11::CLI11 "$(dpkg-query -W -f='${Version}' libcli11-dev | cut -d- -f1)"

echo "== Windows build in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$deps" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVANE_WERROR=ON -DKOLVANE_TESTS=ON -DKOLVANE_BENCH=OFF \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
targets=(kolvane kolvane_cli)
for d in "${windows_test_dirs[@]}"; do targets+=("tests/$d/all"); done
cmake --build "$build" --parallel --target "${targets[@]}"

# Wine, headless and in a prefix of this run alone. The server is started (and
# kept running) and a first program makes the prefix, both before ctest and with
# every stream redirected: otherwise the server inherits ctest's output pipe and
# ctest waits for it forever.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# A server left by an interrupted run is found through its prefix: stop it first.
[ -d "$WINEPREFIX" ] && wineserver -k </dev/null >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX"
cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
echo "== Wine prefix $WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1

others=()
for d in tests/*/; do
  d=${d#tests/}; d=${d%/}
  grep -q "^add_subdirectory($d)" tests/CMakeLists.txt || continue  # shared test code or special builds (fuzz)
  [[ " ${windows_test_dirs[*]} " == *" $d "* ]] || others+=("$d")
done
[ ${#others[@]} -eq 0 ] || echo "== not part of the Windows run (POSIX-only tests): ${others[*]}"

# ctest's summary of the last folder closes the output.
status=0
for d in "${windows_test_dirs[@]}"; do
  echo "== tests/$d under Wine"
  ctest --test-dir "$build/tests/$d" --output-on-failure --parallel "$(nproc)" --timeout 300 </dev/null || status=1
done
exit $status
