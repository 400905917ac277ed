#!/usr/bin/env bash
# Builds the program and starts it. Without a display it runs on a virtual X
# display and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target mirel-auth
exe=build/release/src/mirel-auth
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display found; running on a virtual X display (Xvfb), so the window is not visible" >&2
  exec xvfb-run -a "$exe"
fi
exec "$exe"
