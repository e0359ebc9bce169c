#!/usr/bin/env bash
# What a host developer on Linux gets from a build, proved end to end:
#  1. `cmake --install` into a temporary prefix, which is then moved elsewhere (the
#     installed tree is relocatable: nothing in it names the prefix it was installed to);
#  2. every installed public header compiles on its own in a C++17 and a C++20 host
#     with -Wall -Wextra -Werror;
#  3. the installed tool sets up a machine from its controller's proposals, and
#     examples/host, built out of tree against the moved prefix by find_package(Kolvane)
#     and by pkg-config, writes the expected program for it by both routes;
#  4. `cpack -G DEB` makes the Debian package with its name, version and dependencies;
#     as root (and when no kolvane package is installed already) it is installed with
#     apt-get, `kolvane program` and the example run from it, and it is removed again.
#
#   bash tests/package/install_and_host_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: install_and_host_test.sh BUILD_DIR}" && pwd)
expected=$here/kolvane_host.expected
work=$(mktemp -d "${TMPDIR:-/tmp}/kolvane-package.XXXXXX")
deb_installed=0

step() { echo "package-test: $*"; }
fail() {
  echo "package-test: FAILED: $*" >&2
  exit 1
}
# Runs a command quietly; its output is shown when it fails.
quiet() {
  if ! "$@" >"$work/last.log" 2>&1; then
    cat "$work/last.log" >&2
    fail "$*"
  fi
}
cleanup() {
  if [ "$deb_installed" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove --purge -y -qq kolvane </dev/null >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The example host run in a directory whose CNC_REMOTE.TXT names the settings home;
# its program must be the expected one.
run_host() {  # NAME PROGRAM HOME [ENV...]
  local name=$1 program=$2 home=$3
  shift 3
  mkdir -p "$work/run-$name"
  echo "$home" >"$work/run-$name/CNC_REMOTE.TXT"
  (cd "$work/run-$name" && env "$@" "$program" 2 >"$work/$name.out") || fail "$name: the example host failed"
  diff -u "$expected" "$work/$name.out" || fail "$name: the example host wrote another program"
  step "$name: the example host wrote the expected program"
}

libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$libdir" ] || fail "no CMAKE_INSTALL_LIBDIR in $build/CMakeCache.txt"

# 1. Install, then move the tree.
quiet cmake --install "$build" --prefix "$work/staged"
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
for f in bin/kolvane "$libdir/libkolvane.so.1.0" "$libdir/libkolvane.so.1" "$libdir/libkolvane.so" \
         "$libdir/kolvane/libkolvane_focas_sim.so" include/kolvane/kolvane.h \
         "$libdir/cmake/Kolvane/KolvaneConfig.cmake" "$libdir/cmake/Kolvane/KolvaneConfigVersion.cmake" \
         "$libdir/pkgconfig/kolvane.pc" share/kolvane/examples/bore.json share/kolvane/examples/host/host.cpp; do
  [ -e "$prefix/$f" ] || fail "cmake --install did not install $f"
done
soname=$(objdump -p "$prefix/$libdir/libkolvane.so.1.0" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libkolvane.so.1 ] || fail "the soname is '$soname', not libkolvane.so.1"
if grep -rl "$work/staged" "$prefix" >/dev/null 2>&1; then
  fail "installed files name the prefix they were installed to: $(grep -rl "$work/staged" "$prefix" | head -3)"
fi
step "installed into a prefix and moved: $(cd "$prefix" && find . -type f | wc -l) files, soname $soname"

# 2. The installed headers, each on its own.
for header in "$prefix"/include/kolvane/*.h; do
  for std in c++17 c++20; do
    echo "#include <kolvane/$(basename "$header")>" |
      quiet c++ -std=$std -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" -x c++ -
  done
done
step "each installed public header compiles on its own in C++17 and C++20"

# 3. A machine set up by the installed tool; the example by both package routes.
quiet "$prefix/bin/kolvane" machines add 2 --controller 0 --name "Host example" --home "$work/home"

quiet cmake -S "$source_dir/examples/host" -B "$work/host-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
quiet cmake --build "$work/host-cmake"
run_host cmake "$work/host-cmake/kolvane_host" "$work/home"

# The version file: 1.0 is found, 2.0 is not.
mkdir -p "$work/version"
cat >"$work/version/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(version_check NONE)
find_package(Kolvane 2.0 CONFIG QUIET)
if(Kolvane_FOUND)
  message(FATAL_ERROR "Kolvane ${Kolvane_VERSION} was taken for 2.0")
endif()
find_package(Kolvane 1.0 CONFIG REQUIRED)
message(STATUS "Kolvane ${Kolvane_VERSION}")
CMAKE
quiet cmake -S "$work/version" -B "$work/version/build" -DCMAKE_PREFIX_PATH="$prefix"
grep -q -- "-- Kolvane 1.0" "$work/last.log" || fail "find_package(Kolvane 1.0) found no version 1.0"

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
[ "$(pkg-config --modversion kolvane)" = 1.0 ] || fail "pkg-config reports version $(pkg-config --modversion kolvane)"
# shellcheck disable=SC2046  # the flags are words
quiet c++ -std=c++17 -Wall -Wextra -Werror "$source_dir/examples/host/host.cpp" $(pkg-config --cflags --libs kolvane) \
  -o "$work/host-pkg-config"
unset PKG_CONFIG_PATH
run_host pkg-config "$work/host-pkg-config" "$work/home" LD_LIBRARY_PATH="$prefix/$libdir"

# 4. The Debian package.
quiet cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb"
deb=$(ls "$work"/deb/kolvane_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = kolvane ] || fail "the package is not named kolvane"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0 ] || fail "the package version is $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libtcl8.6 libstdc++6 libc6 libxml2; do  # libxml2: the tool's QIF writer
  [[ ",$depends," == *[\ ,]$d[\ ,\(]* ]] || fail "the package does not depend on $d: $depends"
done
step "made $(basename "$deb"), depends on: $depends"

if [ "$(id -u)" -ne 0 ]; then
  step "skipped installing the Debian package: apt-get install needs root"
  exit 0
fi
# Two runs of this test on one machine (two build trees) take turns at the system's
# packages: the lock is held from here to the end of the script.
exec 9>"${TMPDIR:-/tmp}/kolvane-package-test.lock"
flock -w 900 9 || fail "another run of this test held the package lock for 15 minutes"
if dpkg-query -W -f='${Status}' kolvane 2>/dev/null | grep -q "install ok installed"; then
  step "skipped installing the Debian package: a kolvane package is installed on this machine already and stays as it is"
  exit 0
fi
deb_installed=1
DEBIAN_FRONTEND=noninteractive quiet apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$deb" </dev/null
step "installed $(basename "$deb") with apt-get"
quiet /usr/bin/kolvane machines add 2 --controller 0 --name "Host example" --home "$work/deb-home"
/usr/bin/kolvane program /usr/share/kolvane/examples/bore.json --machine 2 --home "$work/deb-home" >"$work/deb-program.out" ||
  fail "kolvane program failed from the package"
grep -qx "G65P9810X0.000000Y0.000000Z1.000000F100.00C1." "$work/deb-program.out" ||
  fail "kolvane program from the package wrote no move with coordinates"
step "kolvane program ran from the package"
quiet cmake -S /usr/share/kolvane/examples/host -B "$work/host-deb-cmake" -G Ninja
quiet cmake --build "$work/host-deb-cmake"
run_host deb-cmake "$work/host-deb-cmake/kolvane_host" "$work/deb-home"
# shellcheck disable=SC2046
quiet c++ -std=c++17 /usr/share/kolvane/examples/host/host.cpp $(pkg-config --cflags --libs kolvane) -o "$work/host-deb-pc"
run_host deb-pkg-config "$work/host-deb-pc" "$work/deb-home"
DEBIAN_FRONTEND=noninteractive quiet apt-get -o DPkg::Lock::Timeout=600 remove --purge -y -qq kolvane </dev/null
deb_installed=0
[ ! -e /usr/bin/kolvane ] || fail "/usr/bin/kolvane is still there after the package was removed"
step "removed the package again"
