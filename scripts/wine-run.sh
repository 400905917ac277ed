#!/usr/bin/env bash
# Runs a Windows program under Wine with a prefix of the build tree's own
# (WINEPREFIX, default: wine-prefix beside the program's build tree), which
# is set up once, under a lock, on first use. The program's exit code is
# passed through.
set -euo pipefail
if [[ -z "${WINEPREFIX:-}" ]]; then
  dir=$(cd "$(dirname "$1")" && pwd)
  # The build tree holds CMakeCache.txt; the prefix lives beside it.
  while [[ "$dir" != / && ! -f "$dir/CMakeCache.txt" ]]; do dir=$(dirname "$dir"); done
  [[ "$dir" == / ]] && dir=$(cd "$(dirname "$1")" && pwd)
  export WINEPREFIX="$dir/wine-prefix"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [[ ! -f "$WINEPREFIX/.mirel-ready" ]]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.mirel-ready"
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
