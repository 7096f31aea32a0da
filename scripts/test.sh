#!/usr/bin/env bash
# The test command: installs what is missing, builds every target and runs every test.
#   1. native: host tools, the pure modules' tests with AddressSanitizer and UBSan, fuzz smoke runs
#   2. x86_64 MinGW test build, run under wine64 and Xvfb in a throw-away Wine prefix
#   3. i686 MinGW release build of Setup.exe (compiled and linked, not run)
# SETUP_WERROR=ON in the environment (.ci/run sets it) makes the project's warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
werror="-DSETUP_WERROR=${SETUP_WERROR:-OFF}"

echo "== native build and tests"
cmake --preset host "$werror" >/dev/null
cmake --build --preset host -j "$jobs"
ctest --preset host -j "$jobs"

echo "== native tools (optimised)"
cmake --preset hostrel "$werror" >/dev/null
cmake --build --preset hostrel -j "$jobs"

if compgen -G "fuzz/*.cmake" >/dev/null; then
  echo "== fuzz targets (smoke runs)"
  cmake --preset fuzz "$werror" >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  ctest --test-dir build/fuzz --output-on-failure
  scripts/fuzz-smoke.sh build/fuzz 20
fi

echo "== Windows test build under wine64"
cmake --preset win64 "$werror" >/dev/null
cmake --build --preset win64 -j "$jobs"
source scripts/wine-env.sh
source scripts/small-disk.sh
ctest --preset win64 -j "$jobs"

echo "== i686 release build"
cmake --preset release "$werror" >/dev/null
cmake --build --preset release -j "$jobs"
file build/release/bin/Setup.exe
