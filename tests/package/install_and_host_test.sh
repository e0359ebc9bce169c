#!/usr/bin/env bash
# What a host developer on Linux gets from a build, proved end to end:
#  1. `cmake --install` into a temporary prefix, which is then moved elsewhere (the
#     installed tree is relocatable: nothing in it names the prefix it was installed to),
#     and the installed tool dry-runs an installed plan against its installed part file;
#  2. every installed public header compiles on its own in a C++17 and a C++20 host
#     with -Wall -Wextra -Werror;
#  3. the installed tool sets up a machine from its controller's proposals, and
#     examples/host, built out of tree against the moved prefix by find_package(Kolvane)
#     and by pkg-config, writes the expected program for it by both routes;
#  4. `cpack -G DEB` makes the Debian packages libkolvane1, libkolvane-dev and kolvane
#     with their names, versions and dependencies, and lintian finds no error and no
#     warning in them;
#  5. as root (and when none of them is installed already) they are installed with
#     apt-get, `kolvane --version`, `man kolvane`, a program and a dry run of the
#     installed examples and the example host by both routes against /usr are run,
#     and the packages are purged again. Other runs of this test on the machine wait
#     for that, as they install the same packages (a lock in /tmp, held to the end).
#
#   bash tests/package/install_and_host_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: install_and_host_test.sh BUILD_DIR}" && pwd)
expected=$here/kolvane_host.expected
work=$(mktemp -d "${TMPDIR:-/tmp}/kolvane-package.XXXXXX")
packages=(libkolvane1 libkolvane-dev kolvane)
debs_installed=0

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
# apt-get waits for the package system's lock when another install holds it.
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" </dev/null; }
purge_packages() { apt_get remove --purge -y -qq "${packages[@]}"; }
cleanup() {
  if [ "$debs_installed" = 1 ]; then purge_packages >/dev/null 2>&1 || true; fi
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

# A machine whose templates hand the dry run's reference cycles their coordinates
# (docs/dry-run.md).
add_dry_run_machine() {  # KOLVANE ID HOME
  quiet "$1" machines add "$2" --name DryRun --from 1 --home "$3" \
    --set 'MoveString=G65P9810X%xY%yZ%zF%v' --set 'MoveUnprotectedString=G01X%xY%yZ%zF%v' \
    --set 'ReqMeasString=G65P9821X%xY%yZ%zI%iJ%jK%kQ%pF%f' --set 'ReqMeasStringZ=G65P9811X%z'
}
# A dry run of an installed plan against its installed part file, to the program's end.
dry_run() {  # KOLVANE EXAMPLES PLAN ID HOME
  "$1" simulate "$2/$3.json" --part "$2/$3.part.json" --machine "$4" --home "$5" >"$work/sim.out" 2>&1 ||
    { cat "$work/sim.out" >&2; fail "the dry run of $2/$3.json failed"; }
  grep -q "The program ran to its end" "$work/sim.out" || fail "the dry run of $2/$3.json did not run to its end"
}

libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$libdir" ] || fail "no CMAKE_INSTALL_LIBDIR in $build/CMakeCache.txt"

# 1. Install, then move the tree.
quiet cmake --install "$build" --prefix "$work/staged"
mv "$work/staged" "$work/prefix"
prefix=$work/prefix
examples=share/doc/kolvane/examples
for f in bin/kolvane "$libdir/libkolvane.so.1.0" "$libdir/libkolvane.so.1" "$libdir/libkolvane.so" \
         "$libdir/kolvane/libkolvane_focas_sim.so" include/kolvane/kolvane.h \
         "$libdir/cmake/Kolvane/KolvaneConfig.cmake" "$libdir/cmake/Kolvane/KolvaneConfigVersion.cmake" \
         "$libdir/pkgconfig/kolvane.pc" share/man/man1/kolvane.1.gz "$examples/README.md" \
         "$examples/host/host.cpp" "$examples/host/CMakeLists.txt" "$examples/host/README.md"; do
  [ -e "$prefix/$f" ] || fail "cmake --install did not install $f"
done
# Every plan with the part file it is dry-run against.
for plan in "$source_dir"/examples/*.json "$source_dir"/examples/*.nc; do
  [ -e "$prefix/$examples/$(basename "$plan")" ] || fail "cmake --install did not install examples/$(basename "$plan")"
done
for p in "${packages[@]}"; do
  for f in copyright changelog.gz; do
    [ -e "$prefix/share/doc/$p/$f" ] || fail "cmake --install did not install share/doc/$p/$f"
  done
done
soname=$(objdump -p "$prefix/$libdir/libkolvane.so.1.0" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libkolvane.so.1 ] || fail "the soname is '$soname', not libkolvane.so.1"
if grep -rl "$work/staged" "$prefix" >/dev/null 2>&1; then
  fail "installed files name the prefix they were installed to: $(grep -rl "$work/staged" "$prefix" | head -3)"
fi
step "installed into a prefix and moved: $(cd "$prefix" && find . -type f | wc -l) files, soname $soname"
add_dry_run_machine "$prefix/bin/kolvane" 2 "$work/sim-home"
dry_run "$prefix/bin/kolvane" "$prefix/$examples" bore 2 "$work/sim-home"
step "the installed tool dry-ran the installed bore plan against its part file"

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
project(version_check CXX)  # a language, so that find_package searches the multiarch folder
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

# 4. The Debian packages.
quiet cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb"
debs=()
for p in "${packages[@]}"; do
  deb=$(ls "$work"/deb/"${p}"_*.deb 2>/dev/null) || fail "cpack made no package $p: $(ls "$work/deb")"
  [ "$(dpkg-deb -f "$deb" Package)" = "$p" ] || fail "$(basename "$deb") is not the package $p"
  [ "$(dpkg-deb -f "$deb" Version)" = 1.0 ] || fail "the version of $p is $(dpkg-deb -f "$deb" Version)"
  debs+=("$deb")
done
depends_on() {  # PACKAGE DEPENDENCY...
  local depends d
  depends=$(dpkg-deb -f "$work/deb/$1"_*.deb Depends)
  for d in "${@:2}"; do
    [[ ",$depends," == *[\ ,]$d[\ ,\(]* ]] || fail "$1 does not depend on $d: $depends"
  done
}
depends_on libkolvane1 libtcl8.6 libstdc++6 libc6
depends_on kolvane libtcl8.6 libstdc++6 libc6 libxml2  # libxml2: the tool's QIF writer
[ "$(dpkg-deb -f "$work"/deb/libkolvane-dev_*.deb Depends)" = "libkolvane1 (= 1.0)" ] ||
  fail "libkolvane-dev depends on $(dpkg-deb -f "$work"/deb/libkolvane-dev_*.deb Depends), not libkolvane1 (= 1.0)"
dpkg-deb --ctrl-tarfile "$work"/deb/libkolvane1_*.deb | tar -xO ./shlibs | grep -qx "libkolvane 1 libkolvane1 (>= 1.0)" ||
  fail "libkolvane1 has no shlibs line for libkolvane.so.1"
step "made ${packages[*]}: $(cd "$work/deb" && ls ./*.deb | tr '\n' ' ')"

as_root=0
[ "$(id -u)" -ne 0 ] || as_root=1
# lintian and man: what this test needs beyond the build (tools/test.sh installs them too).
missing=()
command -v lintian >/dev/null || missing+=(lintian)
command -v man >/dev/null || missing+=(man-db)
if [ ${#missing[@]} -gt 0 ] && [ "$as_root" = 1 ]; then
  quiet apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
if command -v lintian >/dev/null; then
  if ! lintian --fail-on error,warning "${debs[@]}" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log" >&2
    fail "lintian reports errors or warnings, or did not run (above)"
  fi
  step "lintian: no error and no warning in ${packages[*]}"
else
  step "skipped lintian: it is not installed (tools/test.sh installs it as root)"
fi

if [ "$as_root" = 0 ]; then
  step "skipped installing the Debian packages: apt-get install needs root"
  exit 0
fi
# 5. Installed system-wide. Two runs of this test on one machine (two build trees)
# take turns at the system's packages: the lock is held from here to the end of the
# script.
exec 9>"${TMPDIR:-/tmp}/kolvane-package-test.lock"
flock -w 900 9 || fail "another run of this test held the package lock for 15 minutes"
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    step "skipped installing the Debian packages: $p is installed on this machine already and stays as it is"
    exit 0
  fi
done
debs_installed=1
quiet apt_get install -y -qq --no-install-recommends "${debs[@]}"
step "installed ${packages[*]} with apt-get"
[ "$(/usr/bin/kolvane --version)" = "kolvane 1.0" ] || fail "kolvane --version says '$(/usr/bin/kolvane --version)'"
[ -e /usr/lib/"$(dpkg-architecture -qDEB_HOST_MULTIARCH)"/libkolvane.so.1 ] || fail "libkolvane.so.1 is not in the multiarch folder"
LC_ALL=C MANWIDTH=100 man kolvane >"$work/man.txt" 2>&1 || fail "man kolvane failed: $(cat "$work/man.txt")"
grep -q "^   kolvane machines set$" "$work/man.txt" || fail "man kolvane does not show the manual page"
# Plain paths: the system's own folders, which pkg-config leaves out.
pc_flags=$(pkg-config --cflags --libs kolvane | xargs)
[ "$pc_flags" = "-lkolvane" ] || fail "pkg-config --cflags --libs kolvane gives '$pc_flags', not -lkolvane"
[ "$(pkg-config --variable=libdir kolvane)" = /usr/lib/"$(dpkg-architecture -qDEB_HOST_MULTIARCH)" ] ||
  fail "pkg-config names the library folder $(pkg-config --variable=libdir kolvane)"
examples=/usr/share/doc/kolvane/examples
quiet /usr/bin/kolvane machines add 2 --controller 0 --name "Host example" --home "$work/deb-home"
/usr/bin/kolvane program "$examples/bore.json" --machine 2 --home "$work/deb-home" >"$work/deb-program.out" ||
  fail "kolvane program failed from the package"
grep -qx "G65P9810X0.000000Y0.000000Z1.000000F100.00C1." "$work/deb-program.out" ||
  fail "kolvane program from the package wrote no move with coordinates"
add_dry_run_machine /usr/bin/kolvane 3 "$work/deb-home"
dry_run /usr/bin/kolvane "$examples" plane 3 "$work/deb-home"
step "kolvane --version, man kolvane, a program and a dry run of the installed examples ran from the packages"
quiet cmake -S "$examples/host" -B "$work/host-deb-cmake" -G Ninja
quiet cmake --build "$work/host-deb-cmake"
run_host deb-cmake "$work/host-deb-cmake/kolvane_host" "$work/deb-home"
# shellcheck disable=SC2046
quiet c++ -std=c++17 "$examples/host/host.cpp" $(pkg-config --cflags --libs kolvane) -o "$work/host-deb-pc"
run_host deb-pkg-config "$work/host-deb-pc" "$work/deb-home"
quiet purge_packages
debs_installed=0
for f in /usr/bin/kolvane /usr/share/doc/kolvane /usr/include/kolvane /usr/lib/"$(dpkg-architecture -qDEB_HOST_MULTIARCH)"/libkolvane.so.1; do
  [ ! -e "$f" ] || fail "$f is still there after the packages were purged"
done
step "purged the packages again"
