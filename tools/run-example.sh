#!/usr/bin/env bash
# The main job on a fresh machine: installs the missing Debian packages (as root;
# otherwise names them and stops), configures and builds the kolvane tool in build/,
# sets up machine 2 from the proposals of its controller (the FANUC-style generic
# controller, type 0) and writes the part program of the bundled bore plan for it,
# with a picture of its probe path in build/examples/bore.svg.
#
# The settings live in a temporary directory that is removed afterwards, so the run
# changes nothing of yours; set KOLVANE_HOME to keep them somewhere instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
build=${KOLVANE_BUILD_DIR:-build}
log=$(mktemp "${TMPDIR:-/tmp}/kolvane-build.XXXXXX")
# The build's own output is shown only when it fails.
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" --target kolvane_cli --parallel; } >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "run-example: the build failed (output above)" >&2
  exit 1
fi
rm -f "$log"

if [ -n "${KOLVANE_HOME:-}" ]; then
  home=$KOLVANE_HOME
else
  home=$(mktemp -d "${TMPDIR:-/tmp}/kolvane-home.XXXXXX")
  trap 'rm -rf "$home"' EXIT
fi
mkdir -p "$build/examples"
# What the tool says about the settings goes to standard error, so that standard
# output is the program alone. A machine 2 that a kept home holds already is used as it is.
kolvane=("$build/bin/kolvane")
if ! "${kolvane[@]}" machines show 2 --home "$home" >/dev/null 2>&1; then
  "${kolvane[@]}" machines add 2 --controller 0 --name Mill --home "$home" >&2
fi
"${kolvane[@]}" program examples/bore.json --machine 2 --home "$home" --preview "$build/examples/bore.svg"
echo "(probe path: $build/examples/bore.svg)" >&2
