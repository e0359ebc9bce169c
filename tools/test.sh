#!/usr/bin/env bash
# Builds Kolvane with warnings as errors and runs the whole test suite; ctest's
# summary closes the output and the exit status is non-zero when any test fails.
# First installs the missing Debian packages (as root; otherwise names them and
# stops), as the main-job command does, so that it also works on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."
# --tests: also what only the tests need (Chromium for the dry run's page, lintian
# for the Debian packages, man for the manual page as it formats it).
bash tools/install-deps.sh --tests
build=${KOLVANE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVANE_WERROR=ON >/dev/null
cmake --build "$build" --parallel
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
