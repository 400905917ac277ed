#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the Linux build, then the
# Windows build cross-compiled with MinGW-w64 and run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --windows
cmake --preset debug
cmake --build --preset debug
ctest --preset debug
cmake --preset windows
cmake --build --preset windows
ctest --preset windows
