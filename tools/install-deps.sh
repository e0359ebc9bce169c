#!/usr/bin/env bash
# Installs the Debian packages that building and testing Kolvane needs. As root it
# installs what is missing (apt-get update once, first); otherwise it names them.
# With --tests it also installs what only the tests need: headless Chromium, which
# loads the dry run's HTML page; lintian, which checks the Debian packages; man,
# which formats the manual page.
set -euo pipefail
# (dpkg-dev and file: cpack's dependency search for the Debian package.)
packages=(cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          tcl8.6 tcl8.6-dev nlohmann-json3-dev libcli11-dev dpkg-dev file
          libxml2-dev)  # libxml2-dev: the QIF writer
# (libxml2-utils: xmllint, with which the tests validate every QIF document.)
[ "${1:-}" = "--tests" ] && packages+=(chromium lintian man-db groff-base libxml2-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Kolvane needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
