#!/usr/bin/env bash
# Builds Kolvane with warnings as errors and runs the whole test suite; ctest's
# summary closes the output and the exit status is non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KOLVANE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVANE_WERROR=ON >/dev/null
cmake --build "$build" --parallel
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
